#!/usr/bin/env bash
# The real program on an X server with a window manager, its window closed as
# a user closes it (Alt+F4): where limits are set and the archive's newest
# sample is older than the download interval, the log is archived before the
# process ends; SIGTERM during that download still ends it at once, with exit
# code 0 and a sound archive. Run by tests/x11/run_under_xvfb.sh under openbox.
# Usage: closing_download_test.sh KALORVIS VELQUIST_EMU KALORVIS_ARCHIVE
set -u
program=$1
emulator=$2
archiveTool=$3
if [ -z "${KALORVIS_WM:-}" ]; then
    echo "skipped: no window manager to close the window with"
    exit 0
fi
work=$(mktemp -d)
emulatorPid=
programPid=
trap '[ -n "$programPid" ] && kill -KILL "$programPid" 2>/dev/null
      [ -n "$emulatorPid" ] && kill "$emulatorPid" 2>/dev/null
      rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Downloads the archive holds (read through SQLite, read-only).
downloads() {
    sqlite3 "file:$work/home/.local/share/kalorvis/archive.sqlite3?mode=ro" \
        "select count(*) from sources where kind = 0" 2>/dev/null || echo 0
}
# Waits up to 60 s for a condition (a command line).
waitFor() {
    local deadline=$((SECONDS + 60))
    until "$@"; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}
hasDownloads() { [ "$(downloads)" -ge "$1" ]; }

# The program with a fresh home on a recorder whose day-long log began two
# days ago, watched (limits) and downloading every hour; returns once its
# start-up download of the empty archive is kept.
start() {
    rm -rf "$work/home"
    mkdir -p "$work/home/.config/kalorvis"
    printf '[limits]\nupper=8\n[archive]\ndownload_every_hours=1\n' \
        >"$work/home/.config/kalorvis/kalorvis.conf"
    rm -f "$work/emulator"
    "$emulator" --curve fridge --log-start "$(date -d '2 days ago' +%m-%dT%H:00)" \
        >"$work/emulator" 2>&1 &
    emulatorPid=$!
    waitFor test -s "$work/emulator" || fail "the emulator did not start"
    HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
        KALORVIS_COM1=$(head -1 "$work/emulator") "$program" >"$work/program" 2>&1 &
    programPid=$!
    waitFor hasDownloads 1 || fail "$1: no download at start-up: $(cat "$work/program")"
}
isActive() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
# The main window: of this process (--all: by default xdotool takes a window
# that matches either the process or the name) and by its whole title.
closeWindow() {
    local window
    window=$(xdotool search --sync --all --onlyvisible --pid "$programPid" \
        --name '^Kalorvis v1\.2$' | head -1)
    # (xdotool tells of a property openbox does not set; that is no fault)
    xdotool windowactivate "$window" 2>/dev/null
    waitFor isActive "$window" || fail "the window never became active"
    xdotool key alt+F4
}
# The close ends the program within its 4 s bound, and its window goes with
# it. A window still up 15 s after Alt+F4 never got the close (seen in a
# loaded run: nothing of a close in the program's output, its window up and
# active): the key is pressed once more, and that is said.
closeAgainIfNotReached() {
    local deadline=$((SECONDS + 15))
    while [ "$SECONDS" -lt "$deadline" ]; do
        xdotool search --all --onlyvisible --pid "$programPid" --name '^Kalorvis v1\.2$' \
            >/dev/null 2>&1 || return 0
        sleep 0.2
    done
    echo "the window still up 15 s after Alt+F4: pressed again"
    closeWindow
}
# Waits for the program's end (killed after 60 s); its exit code in code.
# (Polled, not waited on beside a background sleep: with the program already
# gone, killing that sleep ran this script's exit trap in a subshell, which
# removed the work folder.)
running() {
    local state
    state=$(awk '{print $3}' /proc/"$programPid"/stat 2>/dev/null) && [ "$state" != Z ]
}
awaitEnd() {
    local deadline=$((SECONDS + 60))
    while running && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
    if running; then
        echo "still running 60 s after the close; its windows and output:"
        for window in $(xdotool search --onlyvisible --pid "$programPid" 2>/dev/null); do
            echo "  window $window: $(xdotool getwindowname "$window" 2>/dev/null)"
        done
        sed 's/^/  /' "$work/program"
        # Where each of its threads waits, to tell a lost close from a hang.
        for task in /proc/"$programPid"/task/*; do
            echo "  thread $(cat "$task/comm" 2>/dev/null): $(awk '{print $3}' "$task/stat" 2>/dev/null) in $(cat "$task/wchan" 2>/dev/null)"
        done
        if command -v gdb >/dev/null; then
            gdb -p "$programPid" -batch -ex "thread apply all bt 12" 2>/dev/null |
                grep -E '^(Thread|#)' | sed 's/^/  /'
        fi
        kill -KILL "$programPid"
    fi
    wait "$programPid"
    code=$?
    programPid=
}
stopEmulator() {
    kill "$emulatorPid" 2>/dev/null
    wait "$emulatorPid" 2>/dev/null
    emulatorPid=
}
archiveSound() {
    "$archiveTool" --archive "$work/home/.local/share/kalorvis/archive.sqlite3" check \
        >/dev/null 2>&1
}

start "closed"
closeWindow
closeAgainIfNotReached
awaitEnd
[ "$code" = 0 ] || fail "closed: exit code $code"
[ "$(downloads)" -eq 2 ] || fail "closed: $(downloads) downloads kept, expected 2"
archiveSound || fail "closed: the archive's check failed"
stopEmulator
echo "ok: closing archives the log first"

start "SIGTERM"
closeWindow
# Most likely in the middle of the transfer (a few tenths of a second); the
# outcome must hold wherever it falls.
sleep 0.3
kill -TERM "$programPid"
awaitEnd
[ "$code" = 0 ] || fail "SIGTERM: exit code $code"
kept=$(downloads)
[ "$kept" -ge 1 ] && [ "$kept" -le 2 ] || fail "SIGTERM: $kept downloads kept"
archiveSound || fail "SIGTERM: the archive's check failed"
stopEmulator
echo "ok: SIGTERM during it ends the program"

[ "$failures" -eq 0 ]
