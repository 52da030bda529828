#!/usr/bin/env bash
# Sets up the machine, builds Kalorvis and runs every test:
#  1. the normal build (build/) and all its tests;
#  2. the same tests in a build with AddressSanitizer and UndefinedBehavior-
#     Sanitizer (build-asan/), leak checking on.
# Extra arguments go to the ctest of the normal build. KALORVIS_QUICK=1 runs
# step 1 only. Fails as soon as any build or test fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KALORVIS_BUILD_DIR:-$root/build}
jobs=$(nproc)

# ctest, showing failures and the summary but not a line per passing test.
quiet_ctest() {
    local statuses
    set +e
    ctest --output-on-failure -j"$jobs" "$@" |
        grep -vE '^ *Start +[0-9]+:|^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*(Passed|Skipped)'
    statuses=("${PIPESTATUS[@]}")
    set -e
    return "${statuses[0]}"
}

"$root/scripts/setup.sh"
"$root/scripts/build.sh"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" "$@")

if [ "${KALORVIS_QUICK:-}" = "1" ]; then exit 0; fi

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
asan=${KALORVIS_ASAN_BUILD_DIR:-$root/build-asan}
KALORVIS_BUILD_DIR=$asan "$root/scripts/build.sh" \
    -DKALORVIS_SANITIZE=ON -DKALORVIS_BUILD_BENCHMARKS=OFF
(
    cd "$asan"
    export ASAN_OPTIONS=detect_leaks=1
    export LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export QT_QPA_PLATFORM=offscreen
    quiet_ctest
)
