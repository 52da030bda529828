#!/usr/bin/env bash
# The real binary with no graphical session at all: a Polish line on the
# terminal and exit code 1, not an abort inside Qt. --help still answers.
set -u
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_CONFIG_HOME=$dir/config
failures=0

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" /dev/null >"$dir/out" 2>"$dir/err"
status=$?
if [ "$status" -ne 1 ]; then
    echo "FAIL: exit $status, wanted 1; stderr: $(cat "$dir/err")"
    failures=$((failures + 1))
fi
if ! grep -qF "nie znaleziono sesji graficznej" "$dir/err"; then
    echo "FAIL: stderr '$(cat "$dir/err")'"
    failures=$((failures + 1))
fi
if grep -qi "core dumped\|qt.qpa" "$dir/err"; then
    echo "FAIL: Qt was started: $(cat "$dir/err")"
    failures=$((failures + 1))
fi
if [ -s "$dir/out" ]; then
    echo "FAIL: stdout '$(cat "$dir/out")'"
    failures=$((failures + 1))
fi

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help >"$dir/out" 2>&1
status=$?
if [ "$status" -ne 0 ] || ! grep -qF "Użycie: kalorvis" "$dir/out"; then
    echo "FAIL: --help without a session: exit $status"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "ok: no graphical session"
exit $((failures > 0))
