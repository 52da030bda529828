#!/usr/bin/env bash
# systemd-analyze verify of the watch's user unit with its ExecStart pointed
# at a given kalorvis-archive (the package's, extracted, or the build's):
# the unit's keys, its type and that the program it starts is executable.
# Exits 0 when systemd-analyze finds nothing, 77 when it is not installed.
# Usage: verify_unit.sh UNIT_FILE KALORVIS_ARCHIVE
set -euo pipefail
unit=$1
program=$2
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
sed "s#^ExecStart=/[^ ]*/kalorvis-archive #ExecStart=$program #" "$unit" >"$work/$(basename "$unit")"
grep -q "^ExecStart=$program watch\$" "$work/$(basename "$unit")" ||
    { echo "$unit: no ExecStart=.../kalorvis-archive watch"; exit 1; }
# --man=no: the manual page is the package's, not yet installed here.
findings=$(XDG_RUNTIME_DIR=$work/runtime systemd-analyze verify --user --man=no \
    "$work/$(basename "$unit")" 2>&1) || { echo "$findings"; exit 1; }
if [ -n "$findings" ]; then
    echo "$findings"
    exit 1
fi
echo "systemd-analyze verify: $(basename "$unit") is sound"
