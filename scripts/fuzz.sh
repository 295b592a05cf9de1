#!/usr/bin/env bash
# Runs every libFuzzer target, seeded with the game's real files and the kept corpus in fuzz/corpus.
# Usage:
#   scripts/fuzz.sh [seconds-per-target]   randomised, for a bounded time (default 60); a longer
#                                          run is the same command with a bigger number
#   scripts/fuzz.sh --runs N               deterministic: a fixed seed and N inputs per target over
#                                          the kept corpus, so the same tree always gives the same
#                                          verdict (what CI runs)
# ZB_FUZZ_TARGETS="fuzz_scene fuzz_includes" runs only those targets.
# Exits non-zero when a target finds a crash (kept in <build>/artifacts); add the input to
# fuzz/corpus/<target>/ once it is fixed so every later run replays it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
limit=(-max_total_time=60)
what="60s"
runs=""
if [ "${1:-}" = "--runs" ]; then
  runs="${2:?--runs needs a count}"
elif [ -n "${1:-}" ]; then
  limit=("-max_total_time=$1")
  what="${1}s"
fi
build="${ZB_FUZZ_BUILD_DIR:-$root/build-fuzz}"
"$root/scripts/install-deps.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DZB_FUZZ=ON -DZB_BENCH=OFF >/dev/null
fi
targets=(fuzz_scene fuzz_settings fuzz_input_script fuzz_picture fuzz_feed fuzz_nesting fuzz_includes)
if [ -n "${ZB_FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$ZB_FUZZ_TARGETS"
fi
cmake --build "$build" --target "${targets[@]}" zb_pictures

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts"
declare -A seeds=(
  [fuzz_scene]="$root/assets/scenes $root/assets/scenes/parts"
  [fuzz_settings]="$root/assets/settings"
  [fuzz_input_script]=""
  [fuzz_picture]="$build/pictures"
  [fuzz_feed]=""
  [fuzz_nesting]=""
  [fuzz_includes]=""
)
# Each deep-nesting input spells a text of up to 24 KiB and reads it twice, so a run there costs
# about four ordinary ones under the sanitizers: the deterministic count is scaled to keep every
# target's share of CI's time alike.
declare -A run_share=([fuzz_nesting]=4)
# The targets run side by side; each writes its own log, read in a fixed order afterwards.
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  kept=""
  [ -d "$root/fuzz/corpus/$target" ] && kept="$root/fuzz/corpus/$target"
  if [ -n "$runs" ]; then
    n=$(( runs / ${run_share[$target]:-1} ))
    limit=(-seed=1 "-runs=$n")
  fi
  # shellcheck disable=SC2086
  ( ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/$target" "$work/$target" ${seeds[$target]} $kept \
      "${limit[@]}" -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$target-" >"$work/$target.log" 2>&1 ) &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  if wait "${pids[$i]}"; then
    done_runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target.log" | grep -o '[0-9]*$' || echo "?")
    if [ -n "$runs" ]; then
      echo "fuzz: $target: $done_runs runs (seed 1), no crash"
    else
      echo "fuzz: $target: $done_runs runs ($what), no crash"
    fi
  else
    status=1
    echo "fuzz: $target: CRASH (see $build/artifacts/)"
    tail -40 "$work/$target.log"
  fi
done
exit $status
