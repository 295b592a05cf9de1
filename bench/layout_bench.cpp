// What a resize or a turn of the screen costs the level's layout: placing every control, the
// wheel and the dashboard for a new size (alternating sizes, so no answer is reused).
#include <benchmark/benchmark.h>

#include "layout/hud_layout.h"

using namespace zb;

namespace {

void BM_HudLayoutForANewScreen(benchmark::State& state) {
  int W = static_cast<int>(state.range(0)), H = static_cast<int>(state.range(1));
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    benchmark::DoNotOptimize(flip ? hudLayout(W, H) : hudLayout(H, W));
  }
}
BENCHMARK(BM_HudLayoutForANewScreen)->Args({800, 480})->Args({2400, 1080})->Args({2732, 2048});

void BM_DashboardPlacement(benchmark::State& state) {
  int W = static_cast<int>(state.range(0)), H = static_cast<int>(state.range(1));
  const Rect box{380, 460, 456, 254};
  for (auto _ : state) benchmark::DoNotOptimize(placeDashboard(W, H, box, {1280, 720}));
}
BENCHMARK(BM_DashboardPlacement)->Args({800, 480})->Args({1024, 768})->Args({2732, 2048});

}  // namespace

BENCHMARK_MAIN();
