#!/usr/bin/env bash
# velquist-emu --link PATH on the real binary: the link leads to the
# emulator's terminal and answers like the recorder; a stale link is
# replaced; anything else at the path is refused and kept; the link goes
# when the emulator ends on SIGTERM, SIGINT or SIGHUP.
set -u
emulator=$1
dir=$(mktemp -d)
link=$dir/velquist
failures=0
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$dir"' EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

# Starts the emulator with --link; sets emu (pid) and pty (its first line).
start() {
    local out=$dir/out.$RANDOM
    "$emulator" --fast --link "$link" >"$out" 2>"$dir/err" &
    emu=$!
    for _ in $(seq 100); do [ -s "$out" ] && break; sleep 0.05; done
    pty=$(head -1 "$out")
}

# Ends the emulator with a signal and waits for it.
stop() {
    kill "-$1" "$emu"
    wait "$emu" 2>/dev/null
}

# The greeting through the link is answered with the acknowledgement 03 00.
greets() {
    local reply
    reply=$(
        exec 3<>"$link" || exit 1
        printf '\003' >&3
        timeout 3 head -c 2 <&3 | od -An -tx1 | tr -d ' \n'
    )
    [ "$reply" = "0300" ]
}

for signal in TERM INT HUP; do
    start
    if [ -L "$link" ] && [ "$(readlink "$link")" = "$pty" ]; then
        ok "SIG$signal run: the link leads to $pty"
    else
        fail "SIG$signal run: link $(readlink "$link" 2>&1) for terminal '$pty'"
    fi
    if greets; then ok "SIG$signal run: the recorder answers through the link"; else
        fail "SIG$signal run: no acknowledgement through the link"; fi
    stop "$signal"
    if [ -e "$link" ] || [ -L "$link" ]; then fail "SIG$signal: link left behind"; else
        ok "SIG$signal: link removed"; fi
done

# An emulator killed outright leaves its link; the next one replaces it.
start
first=$pty
stop KILL
[ -L "$link" ] || fail "SIGKILL should leave the link behind"
start
if [ "$(readlink "$link")" = "$pty" ] && greets; then
    ok "stale link (to $first) replaced by one to $pty"
else
    fail "stale link not replaced: $(readlink "$link" 2>&1), terminal $pty"
fi
stop TERM

# A file at the path is not the emulator's to replace.
echo keep >"$link"
"$emulator" --fast --link "$link" >/dev/null 2>"$dir/err"
status=$?
if [ "$status" -ne 0 ] && [ "$(cat "$link")" = keep ] && grep -q "not a symbolic link" "$dir/err"; then
    ok "a file at the path is refused (exit $status) and kept"
else
    fail "file at the path: exit $status, now '$(cat "$link" 2>&1)', stderr: $(cat "$dir/err")"
fi

[ "$failures" -eq 0 ]
