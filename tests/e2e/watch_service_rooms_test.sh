#!/usr/bin/env bash
# kalorvis-archive watch on a site of two rooms, each recorder an emulator
# on a port of its own: each room's log goes into its own room of the
# archive, the freezer's alarm names its room, a reload without the freezer
# stops its watch alone, --room watches only the room named, and an unknown
# room is refused before anything starts.
# Usage: watch_service_rooms_test.sh KALORVIS_ARCHIVE VELQUIST_EMU
set -u
program=$1
emulator=$2
# shellcheck source=tests/e2e/watch_service_test_lib.sh
. "$(dirname "$0")/watch_service_test_lib.sh"

startEmulator fridge 4.5 4.5,5,5.5
startEmulator freezer -15 -20,-19.5,-19

mkdir -p "$work/config/kalorvis"
cat >"$work/config/kalorvis/kalorvis.conf" <<EOF
[General]
port=$fridge
[site]
room=Lodówka
[limits]
upper=8
delay_minutes=0
[alarm]
command=echo "\$KALORVIS_EVENT \$KALORVIS_TEMPERATURE \$KALORVIS_LIMIT \$KALORVIS_ROOM" >> "$work/alarms"
[watch]
read_every_seconds=5
[room 2]
name=Mroźnia
port=$freezer
upper=-18
delay_minutes=0
EOF
archive=$work/a.sqlite3
run() {  # LOG ARGS...: the watch until SIGTERM, when the caller says
    local log=$1
    shift
    env XDG_CONFIG_HOME="$work/config" "$program" --archive "$archive" "$@" 2>>"$log" &
    watchPid=$!
    pids+=($watchPid)
}
stopWatch() {
    kill -TERM "$watchPid"
    wait "$watchPid"
    local status=$?
    [ "$status" -eq 0 ] || fail "$1: exit code $status"
}

run "$work/both" watch
waitFor 60 "$work/both" '^kalorvis-archive watch: Lodówka: pobrano dziennik' ||
    fail "the fridge's log not archived: $(cat "$work/both")"
waitFor 60 "$work/both" '^kalorvis-archive watch: Mroźnia: pobrano dziennik' ||
    fail "the freezer's log not archived: $(cat "$work/both")"
waitFor 30 "$work/alarms" '^start -15 -18 Mroźnia$' || fail "no freezer alarm: $(cat "$work/both")"
# The freezer taken out of the settings: SIGHUP stops its watch alone.
cp "$work/config/kalorvis/kalorvis.conf" "$work/two-rooms.conf"
sed -i '/^\[room 2\]/,$d' "$work/config/kalorvis/kalorvis.conf"
kill -HUP "$watchPid"
waitFor 30 "$work/both" 'pomieszczenie „Mroźnia” bez nadzoru' || fail "the freezer still watched: $(cat "$work/both")"
kill -0 "$watchPid" 2>/dev/null || fail "SIGHUP ended the watch"
cp "$work/two-rooms.conf" "$work/config/kalorvis/kalorvis.conf"
stopWatch "two rooms"
grep -q 'Lodówka$' "$work/alarms" && fail "an alarm for the fridge: $(cat "$work/alarms")"

env XDG_CONFIG_HOME="$work/config" "$program" --archive "$archive" --room Mroźnia export >"$work/freezer.csv" ||
    fail "export of the freezer"
grep -q '^2026-03-09T10:00,-20' "$work/freezer.csv" || fail "the freezer's samples: $(cat "$work/freezer.csv")"
grep -q ',4.5' "$work/freezer.csv" && fail "the fridge's samples in the freezer: $(cat "$work/freezer.csv")"
env XDG_CONFIG_HOME="$work/config" "$program" --archive "$archive" --room Lodówka export >"$work/fridge.csv" ||
    fail "export of the fridge"
grep -q '^2026-03-09T10:00,4.5' "$work/fridge.csv" || fail "the fridge's samples: $(cat "$work/fridge.csv")"
"$program" --archive "$archive" check >/dev/null 2>&1 || fail "check"

# Only the room named.
run "$work/one" --room Mroźnia watch
waitFor 30 "$work/one" 'Mroźnia: nadzór portu' || fail "--room: $(cat "$work/one")"
sleep 2
stopWatch "--room"
grep -q 'Lodówka' "$work/one" && fail "--room Mroźnia watched the fridge: $(cat "$work/one")"

# A room that is not there.
env XDG_CONFIG_HOME="$work/config" "$program" --archive "$archive" --room Piwnica watch \
    >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "--room Piwnica: exit code $status"
grep -q 'nie ma pomieszczenia „Piwnica”; pomieszczenia: „Lodówka”, „Mroźnia”' "$work/err" ||
    fail "--room Piwnica: $(cat "$work/err")"

[ "$failures" -eq 0 ] && echo "ok"
[ "$failures" -eq 0 ]
