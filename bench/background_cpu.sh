#!/usr/bin/env bash
# What the game costs while the phone has sent it away: CPU seconds of the window game over the
# same wall time, drawing a scene and sent to the background from its first frame (input-script
# `app background`). Run it under a display (xvfb-run -a bench/background_cpu.sh).
# Usage: bench/background_cpu.sh [build-dir] [seconds] [scene]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
seconds="${2:-10}"
scene="${3:-main_menu}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf '# drawing\n' >"$work/drawing.txt"
printf '1 app background\n' >"$work/away.txt"
for kind in drawing away; do
  TIMEFORMAT="$kind: %U s user, %S s system over %R s ($scene)"
  # timeout ends the game: a run bounded by --frames would ignore the window's focus.
  time (timeout "$seconds" "$build/app/zembravo" --scene "$scene" --input "$work/$kind.txt" --data-dir "$work" \
    >/dev/null 2>&1 || true)
done
