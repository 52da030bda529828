#!/usr/bin/env bash
# kalorvis-archive watch against the emulator, as systemd runs it: it tells
# the service manager it is ready and alive, downloads the log into the
# archive, raises an alarm through the stand-in alarm command once SIGHUP
# brought a limit below the temperature, ends with exit code 0 on SIGTERM
# with the terminal's settings as they were, and after kill -9 (during its
# first download) the archive passes check and the watch starts again. (A
# killed process cannot put the terminal's settings back: not checked then.)
# Usage: watch_service_test.sh KALORVIS_ARCHIVE VELQUIST_EMU
set -u
program=$1
emulator=$2
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null; done; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# waitFor SECONDS FILE PATTERN: until a line of FILE matches (grep -E).
waitFor() {
    local tenths=$(($1 * 10))
    for _ in $(seq "$tenths"); do
        grep -qE -- "$3" "$2" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

"$emulator" --temperature 21.5 --samples 4.5,5,5.5 --log-start 03-09T10:00 >"$work/emulator" 2>&1 &
pids+=($!)
waitFor 5 "$work/emulator" '^/dev/' || { echo "FAIL: the emulator did not start"; exit 1; }
port=$(head -n 1 "$work/emulator")
before=$(stty -F "$port" -g)

mkdir -p "$work/config/kalorvis"
settings=$work/config/kalorvis/kalorvis.conf
writeSettings() {
    cat >"$settings" <<EOF
[General]
port=$port
[limits]
upper=$1
delay_minutes=0
[alarm]
command=echo "\$KALORVIS_EVENT \$KALORVIS_TEMPERATURE \$KALORVIS_LIMIT" >> "$work/alarms"
[watch]
read_every_seconds=5
EOF
}
writeSettings 30

# A stand-in for systemd's notification socket, when python3 is there.
notify=
if command -v python3 >/dev/null; then
    python3 - "$work/notify.sock" >"$work/notified" <<'EOF' &
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind(sys.argv[1])
while True:
    print(s.recv(4096).decode(), flush=True)
EOF
    pids+=($!)
    for _ in $(seq 50); do [ -S "$work/notify.sock" ] && break; sleep 0.1; done
    notify=$work/notify.sock
fi

archive=$work/a.sqlite3
startWatch() {
    env XDG_CONFIG_HOME="$work/config" NOTIFY_SOCKET="$notify" WATCHDOG_USEC=2000000 \
        "$program" --archive "$archive" watch 2>>"$work/log" &
    watchPid=$!
    pids+=($watchPid)
}

# endWatch WHAT: SIGTERM, exit code 0 within 20 s.
endWatch() {
    kill -TERM "$watchPid"
    for _ in $(seq 200); do kill -0 "$watchPid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$watchPid" 2>/dev/null; then
        fail "$1: still running 20 s after SIGTERM"
        kill -KILL "$watchPid"
    fi
    wait "$watchPid"
    local status=$?
    [ "$status" -eq 0 ] || fail "$1: exit code $status"
}

startWatch
waitFor 60 "$work/log" 'pobrano dziennik z portu .* \(pomiarów: 3\)' ||
    fail "no download archived: $(cat "$work/log")"
if [ -n "$notify" ]; then
    waitFor 10 "$work/notified" '^READY=1' || fail "no READY=1: $(cat "$work/notified")"
    waitFor 10 "$work/notified" '^WATCHDOG=1' || fail "no WATCHDOG=1: $(cat "$work/notified")"
fi
[ -e "$work/alarms" ] && fail "an alarm below the limit: $(cat "$work/alarms")"

# A new limit below the temperature, read again on SIGHUP.
writeSettings 20
kill -HUP "$watchPid"
waitFor 30 "$work/alarms" '^start 21.5 20$' || fail "no alarm after SIGHUP: $(cat "$work/log")"
grep -q 'Alarm temperatury: Kalorvis' "$work/log" || fail "the alarm not logged: $(cat "$work/log")"
kill -0 "$watchPid" 2>/dev/null || fail "SIGHUP ended the watch"

endWatch "SIGTERM"
tail -n 1 "$work/log" | grep -q 'nadzór zakończony$' || fail "no last line: $(tail -n 3 "$work/log")"
[ "$(stty -F "$port" -g)" = "$before" ] || fail "the terminal's settings not put back"
"$program" --archive "$archive" check >"$work/check" 2>&1 || fail "check after SIGTERM: $(cat "$work/check")"
"$program" --archive "$archive" export >"$work/export" || fail "export"
grep -q '^2026-03-09T10:10,5' "$work/export" || fail "the download not in the archive: $(cat "$work/export")"

# kill -9 during the first download of a new archive, then again.
archive=$work/b.sqlite3
: >"$work/log"
startWatch
waitFor 30 "$work/log" 'nadzór portu' || fail "the second watch did not start"
sleep 1.5
kill -KILL "$watchPid"
wait "$watchPid" 2>/dev/null
if [ -e "$archive" ]; then
    "$program" --archive "$archive" check >"$work/check" 2>&1 ||
        fail "check after kill -9: $(cat "$work/check")"
fi
# The killed watch's lines are not the new one's.
: >"$work/log"
startWatch
waitFor 60 "$work/log" 'pobrano dziennik' || fail "no download after the restart: $(cat "$work/log")"
endWatch "SIGTERM after kill -9"
"$program" --archive "$archive" check >"$work/check" 2>&1 ||
    fail "check after the restart: $(cat "$work/check")"

[ "$failures" -eq 0 ] && echo "ok"
[ "$failures" -eq 0 ]
