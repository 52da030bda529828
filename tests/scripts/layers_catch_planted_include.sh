#!/usr/bin/env bash
# The layer check must fail on an include between two feature folders of
# app/: a copy of the sources gets one planted, and the check must name it.
set -euo pipefail
root=$1
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
for folder in platform model device report archive watch graphics app cli tools; do
    cp -r "$root/$folder" "$copy/"
done
"$root/scripts/check_layers.sh" "$copy" >/dev/null

victim=app/recorder/report_pane.cpp
echo '#include "app/archive/archive_window.h"' >>"$copy/$victim"
if output=$("$root/scripts/check_layers.sh" "$copy"); then
    echo "the planted include in $victim was not caught"
    exit 1
fi
grep -q "^$victim:.*app/archive/archive_window.h" <<<"$output" || {
    echo "the check failed without naming the planted include:"
    echo "$output"
    exit 1
}
echo "planted include caught"
