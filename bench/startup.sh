#!/usr/bin/env bash
# Start-up to the first presented frame in a window under a virtual display, frame rate and peak
# memory of the sandbox example, over several runs. Usage: bench/startup.sh [build-dir] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-5}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
for i in $(seq "$runs"); do
  xvfb-run -a -s "-screen 0 1920x1080x24" "$build/examples/sandbox/zembravo_sandbox" --frames 120 \
    --data-dir "$data" --stats 2>&1 | grep '^stats:'
done
