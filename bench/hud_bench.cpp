// What the driving screen's 2D part costs on software GL: the on-screen controls, the dashboard
// and the GUI of a shipped level, drawn as the level drew them over a cleared frame (no 3D view,
// no camera effects), at a phone's, a laptop's, a wide phone's and a tablet's size. The level is
// played on a headless GL context until it drives steadily; the 2D draws of its last frame are
// then drawn again and again. Each iteration waits for the GL to finish.
// Set LP_NUM_THREADS=2 to see what a 2-core machine gets. `cpu_ms` is the whole process's CPU
// time per frame, the GL's drawing threads included: on a busy machine it is steadier than the
// wall-clock figure.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/window/frontend.h"
#include "tests/scenario/shipped_game.h"

namespace {

using namespace zb;

// Passes everything on to the GL renderer and keeps the last frame's overlay and GUI draws, in
// the order they were drawn.
class RecordingGraphics : public Graphics {
 public:
  explicit RecordingGraphics(Graphics& g) : g_(g) {}
  using Draws = std::variant<std::vector<OverlayDraw>, std::vector<GuiDraw>>;
  std::vector<Draws> last, current;

  void beginFrame(int w, int h) override {
    current.clear();
    g_.beginFrame(w, h);
  }
  void renderScene(const RenderScene& s, RenderImage* t) override { g_.renderScene(s, t); }
  std::unique_ptr<RenderImage> createRenderImage(int w, int h, bool depth) override {
    return g_.createRenderImage(w, h, depth);
  }
  std::unique_ptr<Material> createMaterial(const std::string& shader) override { return g_.createMaterial(shader); }
  bool supportsImageEffects() const override { return g_.supportsImageEffects(); }
  void blit(RenderImage* src, RenderImage* dst, Material* m) override { g_.blit(src, dst, m); }
  RenderImage* screenImage() override { return g_.screenImage(); }
  void discard(RenderImage* image) override { g_.discard(image); }
  void setGlobalVector(const std::string& n, Vec4 v) override { g_.setGlobalVector(n, v); }
  void drawOverlay(const std::vector<OverlayDraw>& d) override {
    current.emplace_back(d);
    g_.drawOverlay(d);
  }
  void drawGui(const std::vector<GuiDraw>& d) override {
    current.emplace_back(d);
    g_.drawGui(d);
  }
  float textWidth(const std::string& t, int size) override { return g_.textWidth(t, size); }
  void endFrame() override {
    last.swap(current);
    g_.endFrame();
  }
  bool readPixels(std::vector<uint8_t>& rgba, int& w, int& h) override { return g_.readPixels(rgba, w, h); }
  void rehearse(const RenderScene& s, int w, int h) override { g_.rehearse(s, w, h); }

 private:
  Graphics& g_;
};

double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void BM_DrivingHud(benchmark::State& state, const std::string& level) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  test::ShippedGame game;
  FrontendOptions o;
  o.width = w;
  o.height = h;
  o.assetDir = ZB_TEST_ASSET_DIR;
  std::string err;
  std::unique_ptr<Frontend> frontend = makeHeadlessFrontend(o, game.log, &err);
  if (!frontend) {
    state.SkipWithError(("no GL: " + err).c_str());
    return;
  }
  Graphics* gl = frontend->graphics();
  RecordingGraphics rec(*gl);
  game.program.graphics = &rec;
  game.runtime->setScreenSize(w, h);
  game.runtime->setRendering(true);
  if (!game.load(level)) {
    state.SkipWithError("level did not load");
    return;
  }
  InputEvent gas;
  gas.type = InputEvent::KeyDown;
  gas.key = "Up";
  game.frame({gas});
  game.frames(90);  // past loading; every picture and text of the controls is up
  auto finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
  const std::vector<RecordingGraphics::Draws> draws = rec.last;
  const RenderScene nothing;  // a cleared frame, as a scene without a camera draws
  size_t quads = 0;
  auto frame = [&] {
    gl->beginFrame(w, h);
    gl->renderScene(nothing, nullptr);
    for (const auto& d : draws) {
      if (const auto* overlay = std::get_if<std::vector<OverlayDraw>>(&d)) gl->drawOverlay(*overlay);
      else gl->drawGui(std::get<std::vector<GuiDraw>>(d));
    }
    gl->endFrame();
    frontend->present();
    if (finish) finish();
  };
  for (const auto& d : draws)
    quads += std::visit([](const auto& list) { return list.size(); }, d);
  frame();
  const double cpu0 = processCpuMs();
  for (auto _ : state) frame();
  state.counters["cpu_ms"] = (processCpuMs() - cpu0) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["draws"] = static_cast<double>(quads);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Args({800, 480})->Args({1280, 720})->Args({2400, 1080})->Args({2732, 2048});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK_CAPTURE(BM_DrivingHud, level_15, std::string("level_15"))->Apply(sizes);
BENCHMARK_CAPTURE(BM_DrivingHud, level_12, std::string("level_12"))->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
