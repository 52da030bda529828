#!/usr/bin/env bash
# Long fuzz runs: builds the libFuzzer targets with clang-14 into build-fuzz/
# and runs each for a while, one after the other.
#   scripts/fuzz.sh                  10 minutes per target, all targets
#   scripts/fuzz.sh 120 log_transfer 2 minutes, one target
# New inputs are kept in build-fuzz/tests/fuzz/scratch/<target>/; a crash is
# saved as build-fuzz/tests/fuzz/<target>-crash-*. To keep an input as a seed,
# copy it into tests/fuzz/corpus/<target>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KALORVIS_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-600}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(log_transfer report_file live_exchange); fi

"$root/scripts/setup.sh"
CXX=${KALORVIS_FUZZ_CXX:-clang++-14} KALORVIS_BUILD_DIR=$build "$root/scripts/build.sh" \
    -DKALORVIS_FUZZ=ON -DKALORVIS_BUILD_APP=OFF -DKALORVIS_BUILD_TESTS=OFF \
    -DKALORVIS_BUILD_BENCHMARKS=OFF

status=0
for target in "${targets[@]}"; do
    scratch=$build/tests/fuzz/scratch/$target
    mkdir -p "$scratch"
    echo "== $target: $seconds s"
    if ! "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/tests/fuzz/$target-" \
        "$scratch" "$root/tests/fuzz/corpus/$target" 2>"$build/tests/fuzz/$target.log"; then
        status=1
        echo "   FAILED, see $build/tests/fuzz/$target.log"
    fi
    grep -E '^stat::number_of_executed_units|^#[0-9]+ +DONE' "$build/tests/fuzz/$target.log" || true
done
exit $status
