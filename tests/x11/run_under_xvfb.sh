#!/usr/bin/env bash
# Runs a command against a fresh Xvfb on a display number the server picks
# itself (-displayfd), so that several runs at once never share a display.
# With KALORVIS_WM naming a window manager (openbox), that manager runs on
# the display too, as on a desktop; without one installed the run goes on
# without it and the tests that need it skip themselves.
# Usage: run_under_xvfb.sh command [arguments...]
set -u
if ! command -v Xvfb >/dev/null; then
    echo "Xvfb is not installed (scripts/setup.sh installs it)" >&2
    exit 1
fi
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
server=$!
read -r -t 20 display <"$fifo"
rm -f "$fifo"
if [ -z "${display:-}" ]; then
    echo "Xvfb did not start" >&2
    kill "$server" 2>/dev/null
    exit 1
fi
manager=
if [ -n "${KALORVIS_WM:-}" ]; then
    if command -v "$KALORVIS_WM" >/dev/null; then
        DISPLAY=":$display" "$KALORVIS_WM" >/dev/null 2>&1 &
        manager=$!
        # Ready once it has claimed the screen (_NET_SUPPORTING_WM_CHECK),
        # which takes a loaded machine seconds: windows mapped before that
        # are taken over later without the focus.
        claimed=false
        deadline=$((SECONDS + 60))
        while [ "$SECONDS" -lt "$deadline" ]; do
            if DISPLAY=":$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null |
                grep -q 'window id'; then
                claimed=true
                break
            fi
            sleep 0.1
        done
        if [ "$claimed" = false ]; then
            echo "$KALORVIS_WM did not claim the screen within 60 s" >&2
        fi
    else
        echo "$KALORVIS_WM is not installed: running without a window manager" >&2
        unset KALORVIS_WM
    fi
fi
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
status=$?
[ -n "$manager" ] && kill "$manager" 2>/dev/null
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit "$status"
