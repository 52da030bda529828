#!/usr/bin/env bash
# What the watch service costs while it watches: kalorvis-archive watch
# against the emulator (paced like the real line), reading every
# read_every_seconds, measured over SECONDS after a minute to settle: CPU
# time and wake-ups (each thread's /proc schedstat: time on the CPU and
# times it was run), and its resident memory (VmRSS, VmHWM).
# Usage: measure_watch.sh [SECONDS] [READ_EVERY_SECONDS]   (default 600 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KALORVIS_BUILD_DIR:-$root/build}
seconds=${1:-600}
every=${2:-60}
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

"$build/tools/velquist-emu" --temperature 4.5 >"$work/emulator" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/emulator" ] && break; sleep 0.1; done
port=$(head -n 1 "$work/emulator")
mkdir -p "$work/config/kalorvis"
cat >"$work/config/kalorvis/kalorvis.conf" <<EOF
[General]
port=$port
[limits]
lower=2
upper=8
[watch]
read_every_seconds=$every
EOF
XDG_CONFIG_HOME=$work/config "$build/cli/kalorvis-archive" --archive "$work/a.sqlite3" watch \
    2>"$work/log" &
pid=$!
pids+=($pid)

# Sum over the process's threads: CPU nanoseconds and times run.
sample() {
    local cpu=0 runs=0 c w r
    for stat in /proc/"$pid"/task/*/schedstat; do
        read -r c w r <"$stat" || continue
        cpu=$((cpu + c))
        runs=$((runs + r))
    done
    echo "$cpu $runs"
}
# Times each thread was run, one "TID RUNS" line each.
perThread() {
    for stat in /proc/"$pid"/task/*/schedstat; do
        local tid=${stat%/schedstat}
        echo "${tid##*/} $(awk '{print $3}' "$stat")"
    done
}
sleep 60
read -r cpu0 runs0 < <(sample)
perThread >"$work/threads0"
sleep "$seconds"
read -r cpu1 runs1 < <(sample)
perThread >"$work/threads1"
threads=$(ls /proc/"$pid"/task | wc -l)
rss=$(awk '/^VmRSS/ {print $2}' /proc/"$pid"/status)
hwm=$(awk '/^VmHWM/ {print $2}' /proc/"$pid"/status)
readings=$((seconds / every))
cpu_ms=$(((cpu1 - cpu0) / 1000000))
wakes=$((runs1 - runs0))
echo "watch over ${seconds} s, a reading every ${every} s (${readings} readings), ${threads} threads:"
echo "  CPU time: ${cpu_ms} ms ($(awk "BEGIN {printf \"%.3f\", $cpu_ms / $seconds / 10}") % of one core)"
echo "  wake-ups: ${wakes} (times a thread was run), $(awk "BEGIN {printf \"%.1f\", $wakes / ($readings > 0 ? $readings : 1)}") per reading"
echo "  resident memory: ${rss} kB now, ${hwm} kB at most"
grep -c . "$work/log" | xargs echo "  log lines:"
# The first thread is the loop's; the others the line's monitor and the
# alarm command's watcher.
join "$work/threads0" "$work/threads1" | while read -r tid before after; do
    echo "  thread $tid: run $((after - before)) times"
done
