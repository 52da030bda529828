#!/usr/bin/env bash
# Builds the Debian package with Debian's build flags (dpkg-buildflags,
# hardening=+all) in its own folder, build-package/ (or $KALORVIS_PACKAGE_DIR),
# without tests or benchmarks, and runs cpack there: the package is checked by
# lintian as it is made (packaging/check_package.cmake), hardening included.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KALORVIS_PACKAGE_DIR:-$root/build-package}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKALORVIS_DEBIAN_BUILD_FLAGS=ON -DKALORVIS_BUILD_TESTS=OFF \
        -DKALORVIS_BUILD_BENCHMARKS=OFF "$@" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" | { grep -vE '^(\[[0-9]+/[0-9]+\]|-- )' || true; }
(cd "$build" && cpack -G DEB)
