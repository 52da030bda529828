#!/usr/bin/env bash
# SIGTERM ends the program with exit code 0: while it runs against the
# emulator, and while the start-up error box of a missing port is open.
set -u
program=$1
emulator=$2
failures=0

# Sends SIGTERM after a moment and expects exit code 0 within 20 s.
expect_clean_exit() {
    local what=$1 port=$2
    KALORVIS_COM1=$port "$program" >/dev/null 2>&1 &
    local pid=$!
    sleep 2
    kill -TERM "$pid"
    local waited=0
    while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 200 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: $what: still running 20 s after SIGTERM"
        kill -KILL "$pid"
        failures=$((failures + 1))
        return
    fi
    wait "$pid"
    local status=$?
    if [ "$status" -ne 0 ]; then
        echo "FAIL: $what: exit code $status"
        failures=$((failures + 1))
    else
        echo "ok: $what"
    fi
}

expect_clean_exit "missing port, error box open" /nonexistent/kalorvis-port

out=$(mktemp)
"$emulator" --fast >"$out" &
emu=$!
for _ in $(seq 50); do [ -s "$out" ] && break; sleep 0.1; done
expect_clean_exit "running against the emulator" "$(head -1 "$out")"
kill "$emu" 2>/dev/null
wait "$emu" 2>/dev/null
rm -f "$out"

[ "$failures" -eq 0 ]
