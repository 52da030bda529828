#!/usr/bin/env bash
# Soak run of the recorder link against the emulator: thousands of readings
# and hundreds of downloads through the real serial line code, first natively
# (memory use before and after is printed by the test), then under valgrind's
# memcheck with full leak checking.
#   scripts/soak.sh                      3000 readings, 300 downloads
#   KALORVIS_SOAK_EXCHANGES=20000 KALORVIS_SOAK_DOWNLOADS=2000 scripts/soak.sh
#   KALORVIS_SOAK_VALGRIND=0 scripts/soak.sh   native run only
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KALORVIS_BUILD_DIR:-$root/build}
export KALORVIS_SOAK_EXCHANGES=${KALORVIS_SOAK_EXCHANGES:-3000}
export KALORVIS_SOAK_DOWNLOADS=${KALORVIS_SOAK_DOWNLOADS:-300}
tests=$build/tests/kalorvis_pty_tests
filter='SoakLink.*'

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

echo "== native: $KALORVIS_SOAK_EXCHANGES readings, $KALORVIS_SOAK_DOWNLOADS downloads"
start=$(date +%s)
"$tests" --gtest_filter="$filter" | grep -E '^memory|OK \]|FAILED'
echo "   $(($(date +%s) - start)) s"

if [ "${KALORVIS_SOAK_VALGRIND:-1}" = "1" ]; then
    echo "== valgrind memcheck"
    start=$(date +%s)
    log=$(mktemp)
    status=0
    valgrind --tool=memcheck --leak-check=full \
        --suppressions="$root/tests/sanitizers/valgrind.supp" \
        --show-leak-kinds=definite,indirect \
        --errors-for-leak-kinds=definite,indirect --error-exitcode=99 --log-file="$log" \
        "$tests" --gtest_filter="$filter" | grep -E '^memory|OK \]|FAILED' || status=$?
    grep -E 'ERROR SUMMARY|definitely lost|indirectly lost|total heap usage' "$log" | sed 's/^==[0-9]*== /   /'
    if grep -q 'ERROR SUMMARY: [1-9]' "$log"; then
        echo "   memcheck found errors; full log: $log"
        exit 1
    fi
    rm -f "$log"
    echo "   $(($(date +%s) - start)) s"
    exit "$status"
fi
