#!/usr/bin/env bash
# Sets up the machine, builds Kalorvis and runs every test:
#  1. the normal build (build/) and all its tests;
#  2. the same tests in a build with AddressSanitizer and UndefinedBehavior-
#     Sanitizer (build-asan/), leak checking on;
#  3. a short run of each fuzz target (build-fuzz/), when clang-14 with
#     libFuzzer is installed.
# Extra arguments go to the ctest of the normal build. KALORVIS_QUICK=1 runs
# step 1 only. Fails as soon as any build or test fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KALORVIS_BUILD_DIR:-$root/build}
jobs=$(nproc)
waiting=8

# Totals over every ctest run, for one closing line.
summaries=$(mktemp)
# One "cores" slot per core for CTest (cmake/test_scheduling.cmake): a test
# that keeps a core busy holds one; a test that mostly waits in real time
# holds none, and up to $waiting of those run beside them.
cores_file=$(mktemp)
trap 'rm -f "$summaries" "$cores_file" "${times_file:-}"' EXIT
printf '{"version": {"major": 1, "minor": 0},\n "local": [{"cores": [{"id": "0", "slots": %d}]}]}\n' \
    "$jobs" >"$cores_file"

# ctest, showing failures and the summary but not a line per passing test.
quiet_ctest() {
    local statuses
    set +e
    ctest --output-on-failure -j"$((jobs + waiting))" --resource-spec-file "$cores_file" "$@" |
        grep -vE '^ *Start +[0-9]+:|^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*(Passed|Skipped)' |
        tee -a "$summaries"
    statuses=("${PIPESTATUS[@]}")
    set -e
    return "${statuses[0]}"
}

# "N passed, N failed, N skipped" over all the runs above.
print_totals() {
    awk '/tests passed, [0-9]+ tests failed out of [0-9]+/ {
             for (i = 1; i <= NF; i++) {
                 if ($i == "failed") failed += $(i - 2)
                 if ($i == "of") total += $(i + 1)
             }
         }
         /^[ \t]+[0-9]+ - .*\(Skipped\)$/ { skipped++ }
         END { printf "all runs: %d passed, %d failed, %d skipped\n",
                      total - failed - skipped, failed, skipped }' "$summaries"
}

# Wall seconds of each step and the CPU seconds (user + system) its
# processes used, printed at the end: where a run's time went. On a shared
# machine the wall time lies; the CPU time does not.
# `times` runs in this shell (in a command substitution it would count only
# the subshell's children); its second line is the children's user and
# system time.
times_file=$(mktemp)
children_cpu=0
read_children_cpu() {
    times >"$times_file"
    children_cpu=$(awk 'NR == 2 {
        t = 0
        for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] }
        printf "%.0f", t }' "$times_file")
}
phases=()
phase_start=$SECONDS
read_children_cpu
phase_cpu=$children_cpu
end_phase() {
    read_children_cpu
    phases+=("$1 $((SECONDS - phase_start)) s (cpu $((children_cpu - phase_cpu)) s)")
    phase_start=$SECONDS
    phase_cpu=$children_cpu
}
print_phases() {
    local IFS=,
    echo "time: ${phases[*]}" | sed 's/,/, /g'
}

"$root/scripts/setup.sh"
end_phase setup
# Line tables only (-g1), as in the sanitizer build below: a failing test's
# backtrace still names file and line, and the sources compile with 20 to
# 40 % less CPU time than with full debug information, at the same -O2. Like
# every argument of build.sh, it applies when the build folder is first
# configured: a build/ made by scripts/build.sh before keeps its -g.
"$root/scripts/build.sh" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
end_phase build
(cd "$build" && QT_QPA_PLATFORM=offscreen quiet_ctest "$@")
end_phase tests

if [ "${KALORVIS_QUICK:-}" = "1" ]; then
    print_totals
    print_phases
    exit 0
fi

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
asan=${KALORVIS_ASAN_BUILD_DIR:-$root/build-asan}
# No benchmarks here (the normal build keeps them compiling), line tables
# only (-g1): the sanitizers' reports still name file and line, at a good
# part less compiling and linking than full debug information. -O1, the
# level the sanitizers are made for: the same checks, at 23 to 45 % less
# compiling CPU per file than -O2.
KALORVIS_BUILD_DIR=$asan "$root/scripts/build.sh" \
    -DKALORVIS_SANITIZE=ON -DKALORVIS_BUILD_BENCHMARKS=OFF \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
end_phase "sanitizer build"
(
    cd "$asan"
    export ASAN_OPTIONS=detect_leaks=1
    export LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # The archive's stress run (several processes and threads on one file)
    # looks for lost writes and lock faults for a minute in the normal build;
    # here it looks for memory and undefined-behaviour faults on the same
    # paths, which each of its rounds takes again: a third of
    # the time does that, and leaves both cores to the other tests sooner.
    export KALORVIS_STRESS_SECONDS=${KALORVIS_STRESS_SECONDS:-20}
    export QT_QPA_PLATFORM=offscreen
    # Under the sanitizers a waiting test's program and emulator need several
    # times the CPU; eight of them beside the core-holders kept an emulator
    # from answering within the live exchange's 30 ms on two cores.
    waiting=4
    quiet_ctest
)
end_phase "sanitizer tests"

# libFuzzer comes with clang; without it the corpus is still replayed by the
# two builds above.
fuzz_cxx=${KALORVIS_FUZZ_CXX:-clang++-14}
probe=$(mktemp -d)
trap 'rm -rf "$probe" "$summaries" "$cores_file" "$times_file"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
    >"$probe/probe.cpp"
if command -v "$fuzz_cxx" >/dev/null &&
    "$fuzz_cxx" -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
    echo "== Short fuzz runs"
    fuzz=${KALORVIS_FUZZ_BUILD_DIR:-$root/build-fuzz}
    CXX=$fuzz_cxx KALORVIS_BUILD_DIR=$fuzz "$root/scripts/build.sh" \
        -DKALORVIS_FUZZ=ON -DKALORVIS_BUILD_APP=OFF -DKALORVIS_BUILD_TESTS=OFF \
        -DKALORVIS_BUILD_BENCHMARKS=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
    (cd "$fuzz" && quiet_ctest)
    end_phase fuzz
else
    echo "== $fuzz_cxx with libFuzzer not found: fuzz runs skipped"
fi
print_totals
print_phases
