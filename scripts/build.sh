#!/usr/bin/env bash
# Configures and builds Kalorvis into build/ (or $KALORVIS_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KALORVIS_BUILD_DIR:-$root/build}
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKALORVIS_WERROR=$werror "$@" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" | { grep -vE '^(\[[0-9]+/[0-9]+\]|-- )' || true; }
exit "${PIPESTATUS[0]}"
