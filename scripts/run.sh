#!/usr/bin/env bash
# Sets up the machine, builds Kalorvis and starts it.
#   scripts/run.sh            against the recorder emulator (no hardware needed)
#   scripts/run.sh /dev/ttyUSB0   against a real recorder on that port
# Extra emulator options may follow "--", e.g. scripts/run.sh -- --temperature -5.3
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KALORVIS_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"

port=""
if [ $# -gt 0 ] && [ "$1" != "--" ]; then port=$1; shift; fi
[ "${1:-}" = "--" ] && shift

if [ -n "$port" ]; then
    exec env KALORVIS_COM1="$port" "$build/app/kalorvis"
fi

# No port named: start the emulator on a pseudo-terminal and point the program at it.
fifo=$(mktemp -u)
mkfifo "$fifo"
"$build/tools/velquist-emu" "$@" >"$fifo" &
emu=$!
trap 'kill "$emu" 2>/dev/null || true; rm -f "$fifo"' EXIT
exec 3<"$fifo"
read -r pty <&3
echo "Recorder emulator on $pty"
KALORVIS_COM1="$pty" "$build/app/kalorvis"
