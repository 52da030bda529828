#!/usr/bin/env bash
# Fails on an include that runs against the layers (HACKING.md):
#
#   app/, cli/  ->  graphics/  ->  watch/  ->  archive/  ->  device/, report/
#   app/  ->  platform/widgets/
#   app/shell/  ->  app/recorder/, app/archive/, app/watch/  ->  app/shared/
#   device/, report/, platform/widgets/  ->  model/  ->  platform/
#
# device/ and report/ sit side by side and never include each other; nothing
# below app/ includes Qt, except the widgets in platform/widgets/ and the
# drawings in graphics/ (Qt Gui); cli/ uses Qt only through graphics/. Inside
# app/ the feature folders (recorder, archive, watch) never include each
# other: they meet only in shell/, which wires them. tools/
# (the emulator, the icon maker) stands beside the program on platform/.
# Usage: check_layers.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# Folder, then the quoted include prefixes it may use (its own included).
rules=(
    "platform/widgets:platform/"
    "platform:platform/"
    "model:model/"
    "device:device/ model/ platform/"
    "report:report/ model/ platform/"
    "archive:archive/ device/ report/ model/ platform/"
    "watch:watch/ archive/ device/ report/ model/ platform/"
    "graphics:graphics/ watch/ archive/ device/ report/ model/ platform/"
    "app/shell:app/ graphics/ watch/ archive/ device/ report/ model/ platform/"
    "app/recorder:app/recorder/ app/shared/ graphics/ watch/ archive/ device/ report/ model/ platform/"
    "app/archive:app/archive/ app/shared/ graphics/ watch/ archive/ device/ report/ model/ platform/"
    "app/watch:app/watch/ app/shared/ graphics/ watch/ archive/ device/ report/ model/ platform/"
    "app/shared:app/shared/ graphics/ watch/ archive/ device/ report/ model/ platform/"
    "cli:cli/ graphics/ watch/ archive/ device/ report/ model/ platform/"
    "tools:tools/ platform/"
)
# Folders whose code stays free of Qt.
qt_free=(platform/*.h platform/*.cpp model device report archive watch cli tools/recorder_* tools/emulator_* tools/pty_link*
         tools/velquist_*)

failures=0
for rule in "${rules[@]}"; do
    folder=${rule%%:*}
    allowed=${rule#*:}
    # The widgets folder has a rule of its own; platform's files are the rest.
    files=$(find "$folder" -name '*.h' -o -name '*.cpp' | grep -v "^platform/widgets/" || true)
    [ "$folder" = platform/widgets ] && files=$(find "$folder" -name '*.h' -o -name '*.cpp')
    for file in $files; do
        while IFS=: read -r line include; do
            ok=0
            for prefix in $allowed; do
                case $include in "$prefix"*) ok=1 ;; esac
            done
            # platform/ below the widgets means platform/widgets/ is above it.
            if [ "$folder" != platform/widgets ] && [[ $folder != app/* ]] && [ "$folder" != tools ] &&
                [[ $include == platform/widgets/* ]]; then
                ok=0
            fi
            if [ $ok -eq 0 ]; then
                echo "$file:$line: includes \"$include\", against the layers ($folder/ may use: $allowed)"
                failures=$((failures + 1))
            fi
        done < <(grep -n '^#include "' "$file" | sed 's/^\([0-9]*\):#include "\([^"]*\)".*/\1:\2/')
    done
done

while IFS= read -r hit; do
    echo "$hit: Qt below app/"
    failures=$((failures + 1))
done < <(grep -rn --include='*.h' --include='*.cpp' -E '^#include <Q' "${qt_free[@]}" 2>/dev/null || true)

if [ $failures -gt 0 ]; then
    echo "check_layers: $failures include(s) against the layers"
    exit 1
fi
echo "check_layers: every include follows the layers"
