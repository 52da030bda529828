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
# shellcheck source=tests/e2e/watch_service_test_lib.sh
. "$(dirname "$0")/watch_service_test_lib.sh"

startEmulator port 21.5 4.5,5,5.5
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

# archiveCounts ARCHIVE QUERY...: each query's count, on one line (through
# SQLite, once no watch has the archive open); empty without python3.
archiveCounts() {
    command -v python3 >/dev/null || return 0
    python3 - "$@" <<'PY'
import sqlite3, sys
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
print(" ".join(str(db.execute(q).fetchone()[0]) for q in sys.argv[2:]))
PY
}
# The watch's period ended with it, and the alarm lasting at SIGTERM is
# kept as open until then, not without an end.
counts=$(archiveCounts "$archive" "select count(*) from watch_periods where ended_utc is not null" \
    "select count(*) from alarms where end_utc is null" "select count(*) from alarms")
[ -z "$counts" ] || [ "$counts" = "1 0 1" ] ||
    fail "watch period or alarm not closed at SIGTERM (ended periods, open alarms, alarms): $counts"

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
# The killed watch's period has no end (its last sign of life is one): the
# time until the restart is time without a watch. The new one ended. No
# alarm lasts past the watch it began in (or past its own start, where it
# began after the watch's last sign of life).
counts=$(archiveCounts "$archive" "select count(*) from watch_periods where ended_utc is null" \
    "select count(*) from watch_periods where ended_utc is not null" \
    "select count(*) from alarms a where end_utc is null or end_utc > max(a.start_utc, (select
         coalesce(p.ended_utc, p.alive_utc) from watch_periods p where p.started_utc <= a.start_utc
         order by p.started_utc desc, p.id desc limit 1))")
# (A machine under load may kill the first watch before its start was written.)
case "$counts" in
"" | "1 1 0" | "0 1 0") ;;
*) fail "watch periods after kill -9 and a restart (killed, ended, alarms past their watch): $counts" ;;
esac

[ "$failures" -eq 0 ] && echo "ok"
[ "$failures" -eq 0 ]
