#!/usr/bin/env bash
# The real binary's command line: --help, --version and wrong arguments
# answer on the terminal without opening a window (no display is reachable
# here, so any attempt to open one would fail); the port comes from the
# argument, then KALORVIS_COM1, then the remembered port, each seen in the
# descriptors the program holds open.
set -u
program=$1
emulator=$2
dir=$(mktemp -d)
failures=0
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$dir"' EXIT
export XDG_CONFIG_HOME=$dir/config   # never the user's own remembered port

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

# Runs the program without any display; checks exit code, stdout and stderr.
expect() {
    local what=$1 code=$2 out=$3 err=$4
    shift 4
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" "$@" \
        >"$dir/out" 2>"$dir/err"
    local status=$?
    if [ "$status" -ne "$code" ]; then fail "$what: exit $status, wanted $code"; return; fi
    # Each stream holds the expected text, or nothing when none is expected.
    for stream in out err; do
        local wanted=${!stream}
        if { [ -n "$wanted" ] && ! grep -qF -- "$wanted" "$dir/$stream"; } ||
            { [ -z "$wanted" ] && [ -s "$dir/$stream" ]; }; then
            fail "$what: std$stream '$(cat "$dir/$stream")'"
            return
        fi
    done
    ok "$what"
}

expect "--help" 0 "Użycie: kalorvis [OPCJA]... [PORT]" "" --help
expect "-h" 0 "-p, --port=PORT" "" -h
expect "--version" 0 "Kalorvis 1." "" --version
expect "unknown option" 2 "" "kalorvis: nieznana opcja „--baud”" --baud 9600
expect "two ports" 2 "" "podano więcej niż jeden port" /dev/ttyUSB0 /dev/ttyUSB1
expect "--port without a value" 2 "" "opcja „--port” wymaga argumentu" --port

# Three emulated recorders, A, B and C.
declare -A pty
for name in A B C; do
    "$emulator" --fast >"$dir/emu$name" &
    for _ in $(seq 100); do [ -s "$dir/emu$name" ] && break; sleep 0.05; done
    pty[$name]=$(head -1 "$dir/emu$name")
done

# Whether process $1 has device $2 open. (Probing with a lock of our own
# could make the program's exclusive opening fail.)
held() {
    local fd
    for fd in /proc/"$1"/fd/*; do
        [ "$(readlink "$fd" 2>/dev/null)" = "$2" ] && return 0
    done
    return 1
}

# Starts the program offscreen with the given environment and arguments and
# expects it to hold the port of recorder $1 and neither of the others.
expect_port() {
    local what=$1 wanted=$2
    shift 2
    env -u KALORVIS_COM1 QT_QPA_PLATFORM=offscreen "$@" >/dev/null 2>&1 &
    local pid=$! waited=0
    while ! held "$pid" "${pty[$wanted]}" && [ "$waited" -lt 300 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    local holds=""
    for name in A B C; do held "$pid" "${pty[$name]}" && holds+=$name; done
    kill -TERM "$pid"
    wait "$pid"
    if [ "$holds" = "$wanted" ]; then ok "$what: opens $wanted"; else
        fail "$what: holds '$holds', wanted $wanted"; fi
}

mkdir -p "$XDG_CONFIG_HOME/kalorvis"
printf '[General]\nport=%s\n' "${pty[C]}" >"$XDG_CONFIG_HOME/kalorvis/kalorvis.conf"
expect_port "argument before the variable and the remembered port" A \
    KALORVIS_COM1="${pty[B]}" "$program" "${pty[A]}"
expect_port "--port=" A KALORVIS_COM1="${pty[B]}" "$program" --port="${pty[A]}"
expect_port "the variable before the remembered port" B KALORVIS_COM1="${pty[B]}" "$program"
expect_port "the remembered port" C "$program"

[ "$failures" -eq 0 ]
