// What the camera's image effects cost a frame at 1280 x 720 on the software GL of a CI machine:
// the edge motion blur (at rest and at full speed), the glow and the colour correction, each
// alone and all three in a row, on a rendered picture, against a plain copy and one copy-shader pass. Each iteration waits for the GL to finish, so the figure is the work
// done, not the time to queue it. Set LP_NUM_THREADS=2 to see what a 2-core machine gets.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driving/camera/ColorCorrectionEffect.h"
#include "driving/camera/GlowEffect.h"
#include "driving/camera/MotionBlurEdge.h"
#include "platform/core/log.h"
#include "platform/render/render_components.h"
#include "platform/runtime/object.h"
#include "platform/runtime/program.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/window/frontend.h"

namespace {

using namespace zb;

constexpr int kW = 1280, kH = 720;

std::string assetDir() {
  if (const char* env = std::getenv("ZB_ASSET_DIR")) return env;
  return ZB_BENCH_ASSET_DIR;
}

enum Which { kBlur = 1, kGlow = 2, kGrade = 4 };

struct Bench {
  Log log;
  std::unique_ptr<Frontend> frontend;
  Program program;
  std::unique_ptr<Runtime> runtime;
  std::vector<ImageEffect*> effects;
  std::unique_ptr<RenderImage> a, b;
  void (*finish)() = nullptr;

  ~Bench() { runtime.reset(); }  // the effects' GL images go before the context

  bool open(benchmark::State& state, int which) {
    log.capture(true);
    FrontendOptions o;
    o.width = kW;
    o.height = kH;
    o.assetDir = assetDir();
    std::string err;
    frontend = makeHeadlessFrontend(o, log, &err);
    if (!frontend) {
      state.SkipWithError(("no GL: " + err).c_str());
      return false;
    }
    finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    program.log = &log;
    program.graphics = frontend->graphics();
    runtime = std::make_unique<Runtime>(program);
    runtime->setScreenSize(kW, kH);
    runtime->setScene("bench", [&](Scene& s) {
      SceneObject* cam = s.root().addChild("Camera");
      cam->add<Camera>();
      if (which & kBlur) cam->add<MotionBlurEdge>()->shader = "motion_blur_edge";
      if (which & kGlow) cam->add<GlowEffect>()->shader = "glow";
      if (which & kGrade) cam->add<ColorCorrectionEffect>()->shader = "color_correction";
      for (auto& c : cam->components())
        if (auto* e = dynamic_cast<ImageEffect*>(c.get())) effects.push_back(e);
    });
    runtime->runFrame(1.0 / 60, {});  // starts the effects: their materials are built
    for (ImageEffect* e : effects)
      if (!e->supported()) {
        state.SkipWithError((std::string(e->typeName()) + " does not run here").c_str());
        return false;
      }
    // A picture with bright and dark parts, as the camera renders it.
    Graphics& g = *program.graphics;
    a = g.createRenderImage(kW, kH, true);
    b = g.createRenderImage(kW, kH, false);
    RenderScene scene;
    scene.hasCamera = true;
    scene.camera.world = Mat4::trs({0, 4, -12}, Quat::fromEulerDeg({15, 0, 0}), {1, 1, 1});
    for (int i = 0; i < 40; ++i) {
      RenderItem box;
      box.mesh = "box";
      box.world = Mat4::trs({static_cast<float>(i % 8) * 2.5f - 9, 0.5f, static_cast<float>(i / 8) * 3.0f}, {}, {1, 1, 1});
      box.material.color = {0.2f + 0.02f * static_cast<float>(i), 0.6f, 0.9f, 1};
      box.material.unlit = i % 5 == 0;
      scene.items.push_back(box);
    }
    g.renderScene(scene, a.get());
    frame();  // first use compiles the keyword variants and makes the effects' images
    return true;
  }

  // One frame of the effects, ping-ponging like the frame loop, then onto the screen.
  void frame() {
    Graphics& g = *program.graphics;
    g.beginFrame(kW, kH);
    RenderImage* src = a.get();
    RenderImage* dst = b.get();
    for (ImageEffect* e : effects) {
      e->afterRender(*src, *dst);
      std::swap(src, dst);
    }
    g.blit(src, nullptr, nullptr);
    g.endFrame();
    if (finish) finish();
  }
};

// `moving`: the blur at full speed, blending every pixel; at rest it copies.
void run(benchmark::State& state, int which, bool moving = false) {
  Bench b;
  if (!b.open(state, which)) return;
  for (ImageEffect* e : b.effects)
    if (auto* blur = dynamic_cast<MotionBlurEdge*>(e)) blur->speedFactor = moving ? 1.f : 0.f;
  b.frame();
  for (auto _ : state) b.frame();
}

// The floor of any full-screen effect here: one pass of the plain copy shader.
void BM_CopyShaderPass(benchmark::State& state) {
  Bench b;
  if (!b.open(state, 0)) return;
  Graphics& g = *b.program.graphics;
  auto copy = g.createMaterial("copy");
  if (!copy) return state.SkipWithError("no copy shader");
  for (auto _ : state) {
    g.beginFrame(kW, kH);
    g.blit(b.a.get(), b.b.get(), copy.get());
    g.blit(b.b.get(), nullptr, nullptr);
    g.endFrame();
    if (b.finish) b.finish();
  }
}

void BM_PlainCopyToScreen(benchmark::State& state) { run(state, 0); }
void BM_MotionBlurEdgeAtRest(benchmark::State& state) { run(state, kBlur); }
void BM_MotionBlurEdgeAtSpeed(benchmark::State& state) { run(state, kBlur, true); }
void BM_Glow(benchmark::State& state) { run(state, kGlow); }
void BM_ColorCorrection(benchmark::State& state) { run(state, kGrade); }
void BM_AllThreeAtRest(benchmark::State& state) { run(state, kBlur | kGlow | kGrade); }
void BM_AllThreeAtSpeed(benchmark::State& state) { run(state, kBlur | kGlow | kGrade, true); }

BENCHMARK(BM_PlainCopyToScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyShaderPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MotionBlurEdgeAtRest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MotionBlurEdgeAtSpeed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Glow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorCorrection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllThreeAtRest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllThreeAtSpeed)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
