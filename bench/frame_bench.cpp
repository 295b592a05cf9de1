// Headless frame cost of shipped scenes: the whole frame loop with Bullet physics and the
// components, without drawing (as the tests and the soak run).
#include <benchmark/benchmark.h>

#include <string>

#include "tests/scenario/sandbox_game.h"
#include "tests/scenario/shipped_game.h"

using namespace zb;
using namespace zb::test;

static void runFrames(benchmark::State& state, ShippedGame& g, const std::string& scene) {
  if (!g.load(scene)) {
    state.SkipWithError("scene did not load");
    return;
  }
  g.frames(120);  // past the first settling
  for (auto _ : state) g.frame();
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The sandbox is the example's scene, with its own components; the rest are the game's.
static void BM_HeadlessFrame(benchmark::State& state, const std::string& scene) {
  if (scene == "sandbox") {
    SandboxGame g;
    runFrames(state, g, scene);
  } else {
    ShippedGame g;
    runFrames(state, g, scene);
  }
}

BENCHMARK_CAPTURE(BM_HeadlessFrame, sandbox, std::string("sandbox"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HeadlessFrame, main_menu, std::string("main_menu"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HeadlessFrame, level_13, std::string("level_13"))->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
