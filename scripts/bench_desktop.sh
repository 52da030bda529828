#!/usr/bin/env bash
# Desktop benchmark under Xvfb: Kalorvis against the recorder emulator, next
# to its floor and to a comparable Debian-packaged serial program (cutecom).
#
# The floor is the least any Qt Widgets clock costs on this machine: a tiny
# program, written and built by this script, that shows one label with the
# time and updates it every 900 ms, as Kalorvis's clock does. Kalorvis and
# cutecom are reported as ratios to it, all three measured in the same run.
#
# For each program, over several runs, it reports:
#   - time from start until the main window is shown (polled with xdotool),
#     and the CPU time the process used until then (on a loaded machine the
#     wall time varies several-fold from run to run; the CPU time much less),
#   - resident memory 30 s after start,
#   - CPU time used over the following 60 s of idling, summed over all
#     threads from /proc/PID/task/*/schedstat (nanoseconds, finer than the
#     clock ticks of /proc/PID/stat),
#   - how many times its threads were woken to run in that time.
# Usage: scripts/bench_desktop.sh [--tray] [runs]   (default 5; ~95 s a run)
# Uses the build in $KALORVIS_BUILD_DIR (default build/).
#
# --tray measures the start of the autostart entry instead: Kalorvis started
# with --tray beside a system tray (trayer, a small XEmbed tray, is started in
# the Xvfb first), its window hidden, against the floor clock started the
# same way: its time in the tooltip of a tray icon instead of a label. "Start"
# is then until the tray icon's window is mapped into the tray. cutecom has no
# start to the tray and is left out (BENCH_BEFORE still works).
#
# Before and after a change: BENCH_BEFORE=/path/to/an/older/kalorvis puts that
# binary in cutecom's place (cutecom is then not needed), against an emulator
# of its own. The two Kalorvis start in turn, which one first alternating from
# run to run, so both meet the same load; each is reported as a ratio to the
# floor of its own run, and the goal line says how far each is from it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KALORVIS_BUILD_DIR:-$root/build}
tray=
if [ "${1:-}" = --tray ]; then
    tray=--tray
    shift
fi
runs=${1:-5}
settle=${BENCH_SETTLE_SECONDS:-30}
idle=${BENCH_IDLE_SECONDS:-60}

if [ "${BENCH_INSIDE_XVFB:-}" != 1 ]; then
    missing=()
    command -v xvfb-run >/dev/null || missing+=(xvfb)
    command -v xdotool >/dev/null || missing+=(xdotool)
    [ -n "${BENCH_BEFORE:-}" ] || [ -n "$tray" ] || command -v cutecom >/dev/null ||
        missing+=(cutecom)
    [ -z "$tray" ] || command -v trayer >/dev/null || missing+=(trayer)
    command -v pkg-config >/dev/null || missing+=(pkg-config)
    pkg-config --exists Qt6Widgets 2>/dev/null || missing+=(qt6-base-dev)
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing ${missing[*]} for the benchmark"
        sudo_cmd=()
        [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
        "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    fi
    [ -x "$build/app/kalorvis" ] || "$root/scripts/build.sh"
    export BENCH_INSIDE_XVFB=1 KALORVIS_BUILD_DIR="$build"
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" $tray "$runs"
fi

work=$(mktemp -d)
cleanup() {
    for p in ${kal:-} ${flo:-} ${cute:-} ${emu:-} ${emu2:-} ${tray_pid:-}; do
        kill "$p" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# The floor: one label, the time in it every 900 ms, nothing else. With
# --tray: one tray icon of one colour, the time in its tooltip every 900 ms.
cat >"$work/floor_clock.cpp" <<'EOF'
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>
#include <cstring>

int main(int argc, char** argv) {
    const bool tray = argc > 1 && std::strcmp(argv[1], "--tray") == 0;
    QApplication app(argc, argv);
    QTimer timer;
    timer.start(900);
    if (tray) {
        QPixmap picture(22, 22);
        picture.fill(Qt::darkBlue);
        QSystemTrayIcon icon{QIcon(picture)};
        QObject::connect(&timer, &QTimer::timeout, &icon, [&icon] {
            icon.setToolTip(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
        });
        icon.show();
        return app.exec();
    }
    QLabel label;
    label.setWindowTitle(QStringLiteral("Floor clock"));
    label.setMinimumSize(136, 30);
    QObject::connect(&timer, &QTimer::timeout, &label, [&label] {
        label.setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    });
    label.show();
    return app.exec();
}
EOF
# shellcheck disable=SC2046  # pkg-config prints several words on purpose
g++ -std=c++17 -O2 -fPIC -o "$work/floor_clock" "$work/floor_clock.cpp" \
    $(pkg-config --cflags --libs Qt6Widgets)

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# No pid (no other program in this mode): 0.
rss_kb() { if [ -n "$1" ]; then awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; else echo 0; fi; }
# CPU nanoseconds and wake-ups (times scheduled in), summed over the
# process's threads.
cpu_ns() {
    if [ -z "$1" ]; then echo 0; return; fi
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'
}
cpu_ms() { awk -v n="$(cpu_ns "$1")" 'BEGIN {printf "%.1f", n / 1e6}'; }
wakeups() {
    if [ -z "$1" ]; then echo 0; return; fi
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $3} END {printf "%.0f", s}'
}

# Waits until a visible window with this name exists (of this process when a
# pid is given: two Kalorvis windows share their name); prints the ms it took.
# With --all both must match: by default xdotool takes a window that matches
# either, so the Kalorvis started second found the first one's window at once.
wait_window() {
    local name=$1 start=$2 pid=${3:-} deadline=$(($(now_ms) + 30000))
    local by=(--name "$name")
    if [ -n "$pid" ]; then by=(--all --pid "$pid" --name "$name"); fi
    while ! xdotool search --onlyvisible "${by[@]}" >/dev/null 2>&1; do
        if [ "$(now_ms)" -gt "$deadline" ]; then echo "timeout"; return; fi
        sleep 0.02
    done
    echo $(($(now_ms) - start))
}

# With --tray: waits until a window of this process is mapped, its tray
# icon's (the main window stays unmapped); prints the ms it took.
wait_tray_icon() {
    local start=$1 pid=$2 deadline=$(($(now_ms) + 30000))
    while ! xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
        if [ "$(now_ms)" -gt "$deadline" ]; then echo "timeout"; return; fi
        sleep 0.02
    done
    echo $(($(now_ms) - start))
}
# Waits for the program's first sign of life: its main window, or with
# --tray its tray icon.
wait_shown() {
    if [ -n "$tray" ]; then wait_tray_icon "$2" "$3"; else wait_window "$@"; fi
}

if [ -n "$tray" ]; then
    trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
    tray_pid=$!
    # The tray is there once trayer's panel window is mapped.
    deadline=$(($(now_ms) + 30000))
    while ! xdotool search --onlyvisible --pid "$tray_pid" >/dev/null 2>&1; do
        if [ "$(now_ms)" -gt "$deadline" ]; then
            echo "no system tray came up: the start to the tray cannot be measured" >&2
            exit 1
        fi
        sleep 0.05
    done
fi

emu_out=$work/emu_out
other=cutecom
if [ -n "$tray" ]; then other=none; fi
if [ -n "${BENCH_BEFORE:-}" ]; then other=before; fi
# An emulator of its own; prints its pseudo-terminal.
start_emulator() {
    "$build/tools/velquist-emu" >"$1" 2>/dev/null &
    echo $! >"$1.pid"
    for _ in $(seq 100); do [ -s "$1" ] && break; sleep 0.05; done
}
start_kalorvis() {
    t0=$(now_ms)
    KALORVIS_COM1=$pty HOME=$(mktemp -d -p "$work") "$build/app/kalorvis" $tray >/dev/null 2>&1 &
    kal=$!
    k_start[run]=$(wait_shown "Kalorvis v1.2" "$t0" "$kal")
    k_scpu[run]=$(cpu_ms "$kal")
}
start_other() {
    t0=$(now_ms)
    if [ "$other" = before ]; then
        KALORVIS_COM1=$pty2 HOME=$(mktemp -d -p "$work") "$BENCH_BEFORE" $tray >/dev/null 2>&1 &
        cute=$!
        c_start[run]=$(wait_shown "Kalorvis v1.2" "$t0" "$cute")
        c_scpu[run]=$(cpu_ms "$cute")
    else
        HOME=$(mktemp -d -p "$work") cutecom >/dev/null 2>&1 &
        cute=$!
        c_start[run]=$(wait_window "CuteCom" "$t0")
        c_scpu[run]=$(cpu_ms "$cute")
    fi
}
declare -a k_start k_rss k_cpu k_wake f_start f_rss f_cpu f_wake c_start c_rss c_cpu c_wake
declare -a k_scpu f_scpu c_scpu
cute=  # stays empty where no other program runs
for run in $(seq 1 "$runs"); do
    start_emulator "$emu_out"
    emu=$(cat "$emu_out.pid")
    pty=$(head -1 "$emu_out")
    if [ "$other" = before ]; then
        start_emulator "$emu_out.2"
        emu2=$(cat "$emu_out.2.pid")
        pty2=$(head -1 "$emu_out.2")
    fi

    if [ "$other" = before ] && [ $((run % 2)) -eq 0 ]; then
        start_other
        start_kalorvis
    else
        start_kalorvis
        if [ "$other" = before ]; then start_other; fi
    fi

    t0=$(now_ms)
    "$work/floor_clock" $tray >/dev/null 2>&1 &
    flo=$!
    f_start[run]=$(wait_shown "Floor clock" "$t0" "$flo")
    f_scpu[run]=$(cpu_ms "$flo")

    if [ "$other" = cutecom ]; then start_other; fi

    sleep "$settle"
    k_rss[run]=$(rss_kb "$kal"); f_rss[run]=$(rss_kb "$flo"); c_rss[run]=$(rss_kb "$cute")
    k0=$(cpu_ns "$kal"); f0=$(cpu_ns "$flo"); c0=$(cpu_ns "$cute")
    kw0=$(wakeups "$kal"); fw0=$(wakeups "$flo"); cw0=$(wakeups "$cute")
    sleep "$idle"
    k_cpu[run]=$(awk -v a="$(cpu_ns "$kal")" -v b="$k0" 'BEGIN {printf "%.1f", (a - b) / 1e6}')
    f_cpu[run]=$(awk -v a="$(cpu_ns "$flo")" -v b="$f0" 'BEGIN {printf "%.1f", (a - b) / 1e6}')
    c_cpu[run]=$(awk -v a="$(cpu_ns "$cute")" -v b="$c0" 'BEGIN {printf "%.1f", (a - b) / 1e6}')
    k_wake[run]=$(($(wakeups "$kal") - kw0))
    f_wake[run]=$(($(wakeups "$flo") - fw0))
    c_wake[run]=$(($(wakeups "$cute") - cw0))

    kill -TERM "$kal" "$flo" "$cute" "$emu" ${emu2:-} 2>/dev/null || true
    wait "$kal" "$flo" "$cute" "$emu" ${emu2:-} 2>/dev/null || true
    kal=; flo=; cute=; emu=; emu2=
    printf 'run %d: kalorvis start %s ms (cpu %s ms), rss %s kB, cpu %s ms, %s wake-ups' \
        "$run" "${k_start[run]}" "${k_scpu[run]}" "${k_rss[run]}" "${k_cpu[run]}" "${k_wake[run]}"
    printf ' | floor start %s ms (cpu %s ms), rss %s kB, cpu %s ms, %s wake-ups' \
        "${f_start[run]}" "${f_scpu[run]}" "${f_rss[run]}" "${f_cpu[run]}" "${f_wake[run]}"
    if [ "$other" != none ]; then
        printf ' | %s start %s ms (cpu %s ms), rss %s kB, cpu %s ms, %s wake-ups' "$other" \
            "${c_start[run]}" "${c_scpu[run]}" "${c_rss[run]}" "${c_cpu[run]}" "${c_wake[run]}"
    fi
    echo
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
# Median of the runs' own ratios: both programs of a run shared its load.
median_ratio() {
    local -n num=$1 den=$2
    local r=()
    for i in "${!num[@]}"; do r+=("$(ratio "${num[i]}" "${den[i]}")"); done
    median "${r[@]}"
}

echo
shown="window shown"
if [ -n "$tray" ]; then shown="tray icon up"; fi
beside="floor and $other idle"
if [ "$other" = none ]; then beside="floor idle"; fi
echo "Medians over $runs runs (Kalorvis against the emulator; $beside);"
echo "ratios to the floor are medians of each run's own ratio:"
if [ -n "$tray" ]; then echo "started with --tray, the windows hidden; the floor's a tray icon"; fi
columns() {
    if [ "$other" = none ]; then
        printf '%-36s %10s %10s %8s\n' "$1" "$2" "$3" "$4"
    else
        printf '%-36s %10s %10s %8s %10s %8s\n' "$@"
    fi
}
columns "" kalorvis floor ratio "$other" ratio
for m in "start to ${shown} (ms):k_start:f_start:c_start" \
         "CPU time to ${shown} (ms):k_scpu:f_scpu:c_scpu" \
         "resident memory after ${settle} s (kB):k_rss:f_rss:c_rss" \
         "CPU time over ${idle} s idle (ms):k_cpu:f_cpu:c_cpu" \
         "wake-ups over ${idle} s idle:k_wake:f_wake:c_wake"; do
    IFS=: read -r label kv fv cv <<<"$m"
    declare -n ka=$kv fa=$fv ca=$cv
    if [ "$other" = none ]; then
        columns "$label" "$(median "${ka[@]}")" "$(median "${fa[@]}")" "$(median_ratio "$kv" "$fv")"
    else
        columns "$label" "$(median "${ka[@]}")" "$(median "${fa[@]}")" \
            "$(median_ratio "$kv" "$fv")" "$(median "${ca[@]}")" "$(median_ratio "$cv" "$fv")"
    fi
    unset -n ka fa ca
done

# The start-up goal: within 1.2x of the floor's start and 1.1x of its memory.
goal() {
    local name=$1 sv=$2 cv=$3 rv=$4
    local sr cr rr
    sr=$(median_ratio "$sv" f_start)
    cr=$(median_ratio "$cv" f_scpu)
    rr=$(median_ratio "$rv" f_rss)
    printf 'goal for %s: start %sx of the floor (goal 1.2x: %s; its CPU time %sx: %s), memory %sx (goal 1.1x: %s)\n' \
        "$name" "$sr" "$(awk -v r="$sr" 'BEGIN { print (r <= 1.2 ? "met" : "missed") }')" \
        "$cr" "$(awk -v r="$cr" 'BEGIN { print (r <= 1.2 ? "met" : "missed") }')" \
        "$rr" "$(awk -v r="$rr" 'BEGIN { print (r <= 1.1 ? "met" : "missed") }')"
}
echo
goal kalorvis k_start k_scpu k_rss
if [ "$other" = before ]; then goal before c_start c_scpu c_rss; fi
exit 0
