#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format-14 makes of it
# (.clang-format at the root). `scripts/check_format.sh --fix` reformats them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
formatter=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$formatter" >/dev/null; then
    echo "check_format: $formatter not found (scripts/setup.sh installs it)" >&2
    exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' |
        while read -r f; do [ -f "$f" ] && echo "$f"; done)
else
    mapfile -t files < <(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
if [ "${1:-}" = "--fix" ]; then
    "$formatter" -i "${files[@]}"
    exit 0
fi
if ! "$formatter" --dry-run --Werror "${files[@]}" 2>/dev/null; then
    "$formatter" --dry-run "${files[@]}" 2>&1 | grep -E '^[^ ].*: (warning|error):' |
        cut -d: -f1 | sort -u | sed 's/^/check_format: differs from clang-format: /'
    echo "check_format: run scripts/check_format.sh --fix"
    exit 1
fi
echo "check_format: ${#files[@]} files as clang-format makes them"
