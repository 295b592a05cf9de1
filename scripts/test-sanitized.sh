#!/usr/bin/env bash
# The test suite a second time, built with clang under AddressSanitizer (LeakSanitizer on) and
# UndefinedBehaviorSanitizer; any report fails the run. The same build carries the fuzz targets,
# which then run deterministically: a fixed seed and a fixed number of inputs each over the kept
# corpus (ZB_FUZZ_RUNS), so the same tree always gives the same verdict.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZB_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
"$root/scripts/install-deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DZB_SANITIZE=ON -DZB_FUZZ=ON -DZB_BENCH=OFF \
  -DZB_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

jobs="$(nproc 2>/dev/null || echo 2)"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The software GL driver, the sound library and SDL's controller and haptic back ends (through
# D-Bus) unload themselves at exit and leave allocations LeakSanitizer cannot name; tests that
# open a GL context, a sound device or the rumble (or run the game binary, which does) run with
# leak checks off, everything else - the headless game through every scene change included - with
# them on.
gl='^(GlRender|GlEffects|GlText|GlProgramCache|gles\.|Gles\.|LowMemoryGl|Lifecycle\.TheGameBinary|offscreen\.|HeadlessFrontend|WindowFrontend|GameBinary|CameraEffectsGl|SdlAudio|SdlVibration|Screenshots|FpsCounter|ContextLoss|LevelPictures)'
run_ctest() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
  else
    ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
  fi
}
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" run_ctest -E "$gl"
ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" run_ctest -R "$gl"

ZB_FUZZ_BUILD_DIR="$build" "$root/scripts/fuzz.sh" --runs "${ZB_FUZZ_RUNS:-500000}"
