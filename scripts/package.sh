#!/usr/bin/env bash
# Builds a release of the game (no tests, no benchmarks) into build-package/ (or $ZB_PACKAGE_DIR)
# and makes the Debian package from it: zembravo_<version>_<arch>.deb there, with the debug symbols
# in a separate zembravo-dbgsym package. Extra arguments go to CMake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZB_PACKAGE_DIR:-$root/build-package}"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DZB_TESTS=OFF -DZB_BENCH=OFF "$@" >/dev/null
cmake --build "$build"
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/zembravo*.deb "$build"/zembravo*.ddeb 2>/dev/null || true
