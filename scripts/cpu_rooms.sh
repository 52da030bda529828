#!/usr/bin/env bash
# CPU time of the program with cyclic reading on in every room, 1 room
# against 8 rooms, alternating, each room an emulator process of its own
# (tests/bench/qt/rooms_cpu_bench.cpp: utime + stime of the program's
# process over CPU_SECONDS, default 60, after the start-up downloads).
# Usage: scripts/cpu_rooms.sh [runs]   (default 3; ~2.5 min a run)
# Uses the build in $KALORVIS_BUILD_DIR (default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KALORVIS_BUILD_DIR:-$root/build}
runs=${1:-3}
seconds=${CPU_SECONDS:-60}
for run in $(seq "$runs"); do
    for rooms in 1 8; do
        echo "run $run: $("$build/tests/rooms_cpu_bench" "$rooms" "$seconds" \
            "$build/tools/velquist-emu" 2>/dev/null)"
    done
done
