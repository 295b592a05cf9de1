#!/usr/bin/env bash
# Start-up to the first presented frame and peak memory of the game's first screen in a window
# under one virtual display, beside the floor (bench/floor.cpp) and, when given, a baseline build
# (the "before"), over several runs taken in turn so that all meet the same load; prints each
# run's figures and the medians with their ratios. A quick look between full bench/compare.py runs.
# Usage: bench/startup.sh [--baseline BUILD] [--cold-cache] [build-dir] [runs]
#   --cold-cache  each run starts with an empty GL shader cache (a first start after an install or
#                 a driver update; CI machines often start that way); by default the cache is the
#                 user's own, warm after the first run
# Software GL's thread count is the environment's: LP_NUM_THREADS=2 stands in for a small phone GPU.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
baseline="" cold=0
while [[ $# -gt 0 && "$1" == --* ]]; do
  case "$1" in
    --baseline) baseline="$(cd "$2" && pwd)"; shift 2 ;;
    --cold-cache) cold=1; shift ;;
    *) echo "startup: unknown option $1" >&2; exit 2 ;;
  esac
done
build="${1:-$root/build}"
runs="${2:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
game="$build/app/zembravo"
floor="$build/bench/zembravo_floor"
before="${baseline:+$baseline/app/zembravo}"
for p in "$game" "$floor" ${before:+"$before"}; do
  [[ -x "$p" ]] || { echo "startup: $p is missing; build first" >&2; exit 1; }
done
# One display for every run; the programs take turns, so they meet the same load. Each game run
# gets a fresh store, as a first start has.
runner='
figures() { sed -n "s/.*first frame presented \([0-9.]*\) ms.*peak memory \([0-9.]*\) MiB.*/\1 \2/p"; }
cache() { if [[ $5 == 1 ]]; then rm -rf "$4/cache"; mkdir -p "$4/cache"; echo "MESA_SHADER_CACHE_DIR=$4/cache"; else echo "ZB_STARTUP_BENCH=1"; fi; }
for i in $(seq "$3"); do
  mkdir -p "$4/$i" "$4/before$i"
  echo "game $(env "$(cache "$@")" "$1" --frames 30 --size 1280x720 --data-dir "$4/$i" --stats 2>&1 | figures)"
  if [[ -n $6 ]]; then
    echo "before $(env "$(cache "$@")" "$6" --frames 30 --size 1280x720 --data-dir "$4/before$i" --stats 2>&1 | figures)"
  fi
  echo "floor $("$2" --frames 30 --size 1280x720 --stats 2>&1 | figures)"
done'
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c "$runner" startup "$game" "$floor" "$runs" "$work" "$cold" "$before" |
  tee "$work/runs"
python3 - "$work/runs" <<'PY'
import statistics, sys
got = {}
for line in open(sys.argv[1]):
    f = line.split()
    if len(f) == 3:
        got.setdefault(f[0], []).append((float(f[1]), float(f[2])))
if "game" not in got or "floor" not in got:
    sys.exit("startup: no figures (is --stats there?)")
f = [statistics.median(x) for x in zip(*got["floor"])]
print("floor: median start-up %.1f ms, peak memory %.1f MiB" % (f[0], f[1]))
for name in ("before", "game"):
    if name not in got:
        continue
    g = [statistics.median(x) for x in zip(*got[name])]
    print("%-6s median start-up %.1f ms (%.2fx floor; goal <= %.0f), peak memory %.1f MiB (floor +%.1f; goal <= %.0f)"
          % (name + ":", g[0], g[0] / f[0], 1.25 * f[0] + 20, g[1], g[1] - f[1], f[1] + 25))
if "before" in got:
    b = statistics.median(x[0] for x in got["before"])
    g = statistics.median(x[0] for x in got["game"])
    print("start-up after/before: %.2f (%.1f ms less)" % (g / b, b - g))
PY
