// What a frame of the 3D view costs on the software GL of a CI machine: 200 lit boxes on a
// ground with the sun's shadow map, at 1280 x 720, offscreen. Each iteration waits for the GL
// to finish, so the figure is the whole frame, not just the time to queue it.
// Set LP_NUM_THREADS=2 to see what a 2-core machine gets.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/window/frontend.h"

#ifndef ZB_BENCH_ASSET_DIR
#define ZB_BENCH_ASSET_DIR "assets"
#endif

namespace {

using namespace zb;

constexpr int kW = 1280, kH = 720;

struct Bench {
  Log log;
  std::unique_ptr<Frontend> frontend;
  void (*finish)() = nullptr;

  bool open(benchmark::State& state) {
    log.capture(true);
    FrontendOptions o;
    o.width = kW;
    o.height = kH;
    o.assetDir = ZB_BENCH_ASSET_DIR;
    std::string err;
    frontend = makeHeadlessFrontend(o, log, &err);
    if (!frontend) {
      state.SkipWithError(("no GL: " + err).c_str());
      return false;
    }
    finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    return true;
  }
};

// A yard of 20 x 10 boxes, some turned, seen from behind and above like the game's camera.
RenderScene yard(bool shadows) {
  RenderScene s;
  s.hasCamera = true;
  s.camera.world = Mat4::trs({0, 9, -22}, Quat::fromEulerDeg({22, 0, 0}), {1, 1, 1});
  s.hasLight = true;
  s.light.shadows = shadows;
  RenderItem ground;
  ground.mesh = "plane";
  ground.world = Mat4::trs({0, 0, 0}, {}, {8, 1, 8});
  ground.material.color = {0.4f, 0.45f, 0.4f, 1};
  s.items.push_back(ground);
  for (int i = 0; i < 200; ++i) {
    RenderItem b;
    b.mesh = "box";
    float x = static_cast<float>(i % 20) * 2.2f - 21, z = static_cast<float>(i / 20) * 3.0f - 10;
    b.world = Mat4::trs({x, 0.6f, z}, Quat::fromEulerDeg({0, static_cast<float>(i * 17 % 90), 0}), {1.2f, 1.2f, 1.6f});
    b.material.color = {0.3f + 0.005f * static_cast<float>(i % 100), 0.4f, 0.7f, 1};
    s.items.push_back(b);
  }
  return s;
}

void frame(Bench& b, const RenderScene& s) {
  Graphics* g = b.frontend->graphics();
  g->beginFrame(kW, kH);
  g->renderScene(s, nullptr);
  g->endFrame();
  b.frontend->present();
  if (b.finish) b.finish();
}

void BM_LitBoxesWithShadows(benchmark::State& state) {
  Bench b;
  if (!b.open(state)) return;
  RenderScene s = yard(true);
  frame(b, s);  // first use compiles and uploads
  for (auto _ : state) frame(b, s);
  state.counters["items"] = static_cast<double>(s.items.size());
}
BENCHMARK(BM_LitBoxesWithShadows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LitBoxesWithoutShadows(benchmark::State& state) {
  Bench b;
  if (!b.open(state)) return;
  RenderScene s = yard(false);
  frame(b, s);
  for (auto _ : state) frame(b, s);
}
BENCHMARK(BM_LitBoxesWithoutShadows)->Unit(benchmark::kMillisecond)->UseRealTime();

// A screenshot on top of the frame: reading 1280 x 720 back and flipping the rows.
void BM_FrameAndScreenshot(benchmark::State& state) {
  Bench b;
  if (!b.open(state)) return;
  RenderScene s = yard(true);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  frame(b, s);
  for (auto _ : state) {
    frame(b, s);
    b.frontend->graphics()->readPixels(px, w, h);
    benchmark::DoNotOptimize(px.data());
  }
}
BENCHMARK(BM_FrameAndScreenshot)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
