#!/usr/bin/env bash
# Watch the level driver play a level in a window, through the on-screen pedals and wheel.
#   tools/drive_level.sh LEVEL [--size WxH] [--script FILE]
# LEVEL is 1..17; --script also writes the touches it made as an input script. The build goes to
# build-drive/ beside the sources (BUILD_DIR overrides it).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build-drive}"
if [ $# -lt 1 ]; then
  sed -n '2,5p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
  exit 2
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja >/dev/null
fi
ninja -C "$build" zembravo_drive >/dev/null
exec "$build/tests/driver/zembravo_drive" "$@" --window
