#!/usr/bin/env bash
# Runs every libFuzzer target for a bounded time, seeded with the game's real files.
# Usage: scripts/fuzz.sh [seconds-per-target] (default 60). A longer run is the same command
# with a bigger number. Exits non-zero when a target finds a crash (kept in build-fuzz/artifacts).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="${ZB_FUZZ_BUILD_DIR:-$root/build-fuzz}"
"$root/scripts/install-deps.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DZB_FUZZ=ON -DZB_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target fuzz_scene fuzz_settings fuzz_input_script fuzz_picture fuzz_feed zb_pictures

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts"
declare -A seeds=(
  [fuzz_scene]="$root/assets/scenes $root/assets/scenes/parts"
  [fuzz_settings]="$root/assets/settings"
  [fuzz_input_script]="$root/fuzz/corpus/input_script"
  [fuzz_picture]="$build/pictures"
  [fuzz_feed]="$root/fuzz/corpus/feed"
)
status=0
for target in fuzz_scene fuzz_settings fuzz_input_script fuzz_picture fuzz_feed; do
  mkdir -p "$work/$target"
  # shellcheck disable=SC2086
  if ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/$target" "$work/$target" ${seeds[$target]} \
      -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$target-" >"$work/$target.log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target.log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz: $target: $runs runs in ${seconds}s, no crash"
  else
    status=1
    echo "fuzz: $target: CRASH (see $build/artifacts/)"
    tail -40 "$work/$target.log"
  fi
done
exit $status
