# What the watch service's shell tests share; sourced after they set
# program, emulator and set -u. Gives work (a folder removed at the end
# unless KEEP is set), pids (ended with SIGTERM at the end), fail,
# waitFor and startEmulator.
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null; done; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# waitFor SECONDS FILE PATTERN: until a line of FILE matches (grep -E).
waitFor() {
    local tenths=$(($1 * 10))
    for _ in $(seq "$tenths"); do
        grep -qE -- "$3" "$2" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# startEmulator NAME TEMPERATURE SAMPLES: sets the variable NAME to the
# emulator's port. Not called in a command substitution: its pid must reach
# this shell's list, which the trap ends.
startEmulator() {
    "$emulator" --temperature "$2" --samples "$3" --log-start 03-09T10:00 >"$work/$1" 2>&1 &
    pids+=($!)
    waitFor 5 "$work/$1" '^/dev/' || { echo "FAIL: the emulator $1 did not start"; exit 1; }
    printf -v "$1" '%s' "$(head -n 1 "$work/$1")"
}
