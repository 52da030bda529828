#!/usr/bin/env bash
# Desktop benchmark: Kalorvis against the recorder emulator under Xvfb,
# side by side with a comparable Debian-packaged serial program (cutecom).
# For each program, over several runs, it reports:
#   - time from start until the main window is shown (polled with xdotool),
#   - resident memory 30 s after start,
#   - CPU time used over the following 60 s of idling.
# Usage: scripts/bench_desktop.sh [runs]   (default 5; ~95 s a run)
# Uses the build in $KALORVIS_BUILD_DIR (default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KALORVIS_BUILD_DIR:-$root/build}
runs=${1:-5}
settle=${BENCH_SETTLE_SECONDS:-30}
idle=${BENCH_IDLE_SECONDS:-60}

if [ "${BENCH_INSIDE_XVFB:-}" != 1 ]; then
    for tool in xvfb-run xdotool; do
        command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
    done
    if ! command -v cutecom >/dev/null; then
        echo "Installing cutecom for the comparison"
        sudo_cmd=()
        [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
        "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends cutecom >/dev/null
    fi
    [ -x "$build/app/kalorvis" ] || "$root/scripts/build.sh"
    export BENCH_INSIDE_XVFB=1 KALORVIS_BUILD_DIR="$build"
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$runs"
fi

ticks=$(getconf CLK_TCK)
now_ms() { echo $(($(date +%s%N) / 1000000)); }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# Waits until a visible window with this name exists; prints the ms it took.
wait_window() {
    local name=$1 start=$2 deadline=$(($(now_ms) + 30000))
    while ! xdotool search --onlyvisible --name "$name" >/dev/null 2>&1; do
        if [ "$(now_ms)" -gt "$deadline" ]; then echo "timeout"; return; fi
        sleep 0.02
    done
    echo $(($(now_ms) - start))
}

emu_out=$(mktemp)
cleanup() {
    for p in ${kal:-} ${cute:-} ${emu:-}; do kill "$p" 2>/dev/null || true; done
    rm -f "$emu_out"
}
trap cleanup EXIT

declare -a k_start k_rss k_cpu c_start c_rss c_cpu
for run in $(seq 1 "$runs"); do
    "$build/tools/velquist-emu" >"$emu_out" 2>/dev/null &
    emu=$!
    for _ in $(seq 100); do [ -s "$emu_out" ] && break; sleep 0.05; done
    pty=$(head -1 "$emu_out")

    t0=$(now_ms)
    KALORVIS_COM1=$pty "$build/app/kalorvis" >/dev/null 2>&1 &
    kal=$!
    k_start[run]=$(wait_window "Kalorvis v1.2" "$t0")

    t0=$(now_ms)
    HOME=$(mktemp -d) cutecom >/dev/null 2>&1 &
    cute=$!
    c_start[run]=$(wait_window "CuteCom" "$t0")

    sleep "$settle"
    k_rss[run]=$(rss_kb "$kal"); c_rss[run]=$(rss_kb "$cute")
    k0=$(cpu_ticks "$kal"); c0=$(cpu_ticks "$cute")
    sleep "$idle"
    k_cpu[run]=$(( ($(cpu_ticks "$kal") - k0) * 1000 / ticks ))
    c_cpu[run]=$(( ($(cpu_ticks "$cute") - c0) * 1000 / ticks ))

    kill -TERM "$kal" "$cute" "$emu" 2>/dev/null || true
    wait "$kal" "$cute" "$emu" 2>/dev/null || true
    kal=; cute=; emu=
    printf 'run %d: kalorvis start %s ms, rss %s kB, cpu %s ms | cutecom start %s ms, rss %s kB, cpu %s ms\n' \
        "$run" "${k_start[run]}" "${k_rss[run]}" "${k_cpu[run]}" \
        "${c_start[run]}" "${c_rss[run]}" "${c_cpu[run]}"
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

echo
echo "Medians over $runs runs (Kalorvis against the emulator; cutecom idle):"
printf '%-34s %12s %12s %8s\n' "" kalorvis cutecom ratio
for m in "start to window shown (ms):k_start:c_start" \
         "resident memory after ${settle} s (kB):k_rss:c_rss" \
         "CPU time over ${idle} s idle (ms):k_cpu:c_cpu"; do
    IFS=: read -r label kv cv <<<"$m"
    declare -n ka=$kv ca=$cv
    km=$(median "${ka[@]}"); cm=$(median "${ca[@]}")
    printf '%-34s %12s %12s %8s\n' "$label" "$km" "$cm" "$(ratio "$km" "$cm")"
    unset -n ka ca
done
