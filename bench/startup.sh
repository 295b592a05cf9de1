#!/usr/bin/env bash
# Start-up to the first presented frame and peak memory of the game's first screen in a window
# under one virtual display, beside the floor (bench/floor.cpp), over several runs taken in turn;
# prints each run's figures and the medians with their ratios. A quick look between full
# bench/compare.py runs. Usage: bench/startup.sh [build-dir] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
game="$build/app/zembravo"
floor="$build/bench/zembravo_floor"
for p in "$game" "$floor"; do
  [[ -x "$p" ]] || { echo "startup: $p is missing; build first" >&2; exit 1; }
done
# One display for every run; game and floor take turns, so they meet the same load.
runner='
figures() { sed -n "s/.*first frame presented \([0-9.]*\) ms.*peak memory \([0-9.]*\) MiB.*/\1 \2/p"; }
for i in $(seq "$3"); do
  mkdir -p "$4/$i"
  echo "game $("$1" --frames 30 --size 1280x720 --data-dir "$4/$i" --stats 2>&1 | figures)"
  echo "floor $("$2" --frames 30 --size 1280x720 --stats 2>&1 | figures)"
done'
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c "$runner" startup "$game" "$floor" "$runs" "$work" | tee "$work/runs"
python3 - "$work/runs" <<'PY'
import statistics, sys
got = {}
for line in open(sys.argv[1]):
    f = line.split()
    if len(f) == 3:
        got.setdefault(f[0], []).append((float(f[1]), float(f[2])))
if "game" not in got or "floor" not in got:
    sys.exit("startup: no figures (is --stats there?)")
g = [statistics.median(x) for x in zip(*got["game"])]
f = [statistics.median(x) for x in zip(*got["floor"])]
print("median start-up %.1f ms (floor %.1f, %.2fx; goal <= %.0f)" % (g[0], f[0], g[0] / f[0], 1.25 * f[0] + 20))
print("median peak memory %.1f MiB (floor %.1f, +%.1f; goal <= %.0f)" % (g[1], f[1], g[1] - f[1], f[1] + 25))
PY
