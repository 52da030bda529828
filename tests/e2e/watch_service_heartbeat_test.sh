#!/usr/bin/env bash
# The heartbeat of kalorvis-archive watch on a site of two rooms, each
# recorder an emulator on a port of its own: off, no heartbeat comes; SIGHUP
# brings [alarm] heartbeat_hours=1 (an hour made two seconds long for the
# test), and the site's alarm command then hears KALORVIS_EVENT=heartbeat
# with both rooms' latest readings, and the log says it was sent.
# Usage: watch_service_heartbeat_test.sh KALORVIS_ARCHIVE VELQUIST_EMU
set -u
program=$1
emulator=$2
# shellcheck source=tests/e2e/watch_service_test_lib.sh
. "$(dirname "$0")/watch_service_test_lib.sh"

startEmulator fridge 4.5 4.5,5,5.5
startEmulator freezer -15 -20,-19.5,-19

mkdir -p "$work/config/kalorvis"
# writeSettings HOURS: the site, heartbeat_hours=HOURS. The command writes
# one line per run: the event, then each room's line with its fields
# joined by commas and the rooms by slashes.
writeSettings() {
    cat >"$work/config/kalorvis/kalorvis.conf" <<CONF
[General]
port=$fridge
[site]
room=Lodówka
[alarm]
command=echo "\$KALORVIS_EVENT \$(printf '%s' "\$KALORVIS_READINGS" | tr '\t\n' ',/')" >> "$work/heard"
heartbeat_hours=$1
[watch]
read_every_seconds=5
[room 2]
name=Mroźnia
port=$freezer
CONF
}
writeSettings 0
env XDG_CONFIG_HOME="$work/config" KALORVIS_HEARTBEAT_HOUR_SECONDS=2 \
    "$program" --archive "$work/a.sqlite3" watch 2>>"$work/log" &
watchPid=$!
pids+=($watchPid)

# Both recorders answered (each download follows a greeting): read by now.
waitFor 60 "$work/log" 'Lodówka: pobrano dziennik' || fail "the fridge not watched: $(cat "$work/log")"
waitFor 60 "$work/log" 'Mroźnia: pobrano dziennik' || fail "the freezer not watched: $(cat "$work/log")"
# Off: nothing heard, though more than two of its "hours" passed.
sleep 5
[ -e "$work/heard" ] && fail "a heartbeat while off: $(cat "$work/heard")"

writeSettings 1
kill -HUP "$watchPid"
readings='^heartbeat Lodówka,4\.5,[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}/Mroźnia,-15,[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}$'
waitFor 30 "$work/heard" "$readings" ||
    fail "no heartbeat with both rooms' readings: $(cat "$work/heard" 2>/dev/null) $(cat "$work/log")"
grep -qv '^heartbeat ' "$work/heard" && fail "another event than the heartbeat: $(cat "$work/heard")"
waitFor 10 "$work/log" '^kalorvis-archive watch: sygnał życia \(heartbeat\) wysłany poleceniem alarmowym, pomieszczeń: 2$' ||
    fail "the heartbeat not logged: $(cat "$work/log")"
kill -0 "$watchPid" 2>/dev/null || fail "SIGHUP ended the watch"

kill -TERM "$watchPid"
wait "$watchPid"
status=$?
[ "$status" -eq 0 ] || fail "exit code $status"

[ "$failures" -eq 0 ] && echo "ok"
[ "$failures" -eq 0 ]
