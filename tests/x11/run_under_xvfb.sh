#!/usr/bin/env bash
# Runs a command against a fresh Xvfb on a display number the server picks
# itself (-displayfd), so that several runs at once never share a display.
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
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit "$status"
