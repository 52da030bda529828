#!/usr/bin/env bash
# CPU time of the whole program while cyclic reading runs against the
# recorder emulator under Xvfb: utime + stime of /proc/PID/stat, which counts
# every thread of the process (the line's monitor thread, Qt's D-Bus and
# X threads, threads that already ended), in clock ticks of 10 ms.
# For each run: start the emulator and the program, wait for the main
# window, click BitBtn8 (cyclic reading on), let it settle 5 s, then measure
# over CPU_SECONDS (default 60).
# Usage: scripts/cpu_cyclic.sh [runs]   (default 3; ~75 s a run)
# Uses the build in $KALORVIS_BUILD_DIR (default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KALORVIS_BUILD_DIR:-$root/build}
runs=${1:-3}
seconds=${CPU_SECONDS:-60}

if [ "${CPU_INSIDE_XVFB:-}" != 1 ]; then
    for tool in xvfb-run xdotool; do
        command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
    done
    export CPU_INSIDE_XVFB=1 KALORVIS_BUILD_DIR="$build"
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$runs"
fi

work=$(mktemp -d)
cleanup() {
    for p in ${kal:-} ${emu:-}; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
tick=$(getconf CLK_TCK)

# utime + stime of the whole process, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

for run in $(seq "$runs"); do
    "$build/tools/velquist-emu" >"$work/emu.out" 2>/dev/null &
    emu=$!
    for _ in $(seq 50); do [ -s "$work/emu.out" ] && break; sleep 0.1; done
    port=$(head -1 "$work/emu.out")
    XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data KALORVIS_COM1=$port \
        "$build/app/kalorvis" >/dev/null 2>&1 &
    kal=$!
    wid=
    for _ in $(seq 200); do
        wid=$(xdotool search --pid "$kal" --name "Kalorvis v1.2" 2>/dev/null | head -1) || true
        [ -n "$wid" ] && break
        sleep 0.1
    done
    [ -n "$wid" ] || { echo "run $run: no window" >&2; exit 1; }
    sleep 3
    # BitBtn8 at (120, 8), 25 pixels square: cyclic reading on.
    xdotool mousemove --window "$wid" 132 20 click 1
    sleep 5
    before=$(cpu_ticks "$kal")
    sleep "$seconds"
    after=$(cpu_ticks "$kal")
    threads=$(ls "/proc/$kal/task" | wc -l)
    echo "run $run: $(((after - before) * 1000 / tick)) ms CPU over ${seconds} s" \
         "(all $threads threads; utime+stime of /proc/$kal/stat)"
    kill "$kal" "$emu" 2>/dev/null || true
    wait "$kal" "$emu" 2>/dev/null || true
    kal= emu=
done
