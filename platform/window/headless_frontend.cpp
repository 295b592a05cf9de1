// Headless runs: no window the player sees. Without graphics nothing of SDL video starts; with
// graphics (for screenshots) GL draws into a hidden window, offscreen through EGL without X.
#include <cstdlib>

#include "platform/core/log.h"
#include "platform/render/gl_graphics.h"
#include "platform/window/frontend.h"
#include "platform/window/sdl_asset_reader.h"
#include "platform/window/sdl_gl_window.h"

namespace zb {

namespace {

class HeadlessFrontend : public Frontend {
 public:
  HeadlessFrontend(std::unique_ptr<SdlGlWindow> win, std::unique_ptr<Graphics> gfx, const FrontendOptions& o)
      : win_(std::move(win)), gfx_(std::move(gfx)), step_(o.fixedStep > 0 ? o.fixedStep : 1.0 / 60.0),
        width_(o.width > 0 ? o.width : 1), height_(o.height > 0 ? o.height : 1) {}

  ~HeadlessFrontend() override {
    if (win_) win_->makeCurrent();
    gfx_.reset();
  }

  Graphics* graphics() override { return gfx_.get(); }
  // Scripted input is the runtime's; nothing comes from here.
  void pollEvents(std::vector<InputEvent>&) override {}
  double nextFrame() override { return step_; }
  void present() override {}
  bool recreateGraphicsContext(std::string* error) override {
    if (!win_) return true;  // nothing is drawn
    gfx_->releaseGpuObjects(true);
    if (!win_->recreateContext(error)) return false;
    return gfx_->restoreGpuObjects(error);
  }

  void setTextInput(bool) override {}
  void screenSize(int& width, int& height) override {
    width = width_;
    height = height_;
  }

 private:
  std::unique_ptr<SdlGlWindow> win_;
  std::unique_ptr<Graphics> gfx_;
  double step_;
  int width_, height_;
};

}  // namespace

std::unique_ptr<Frontend> makeHeadlessFrontend(const FrontendOptions& o, Log& log, std::string* error) {
  if (!o.graphics) return std::make_unique<HeadlessFrontend>(nullptr, makeNullGraphics(), o);
  const char* display = std::getenv("DISPLAY");
  // Without X, SDL's offscreen driver gives GL through EGL pbuffers ("dummy" has no GL).
  if ((!display || !*display) && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SdlGlWindowOptions wo;
  wo.title = o.title;
  wo.width = o.width > 0 ? o.width : 1;
  wo.height = o.height > 0 ? o.height : 1;
  wo.hidden = true;
  wo.resizable = false;
  wo.preferGles = o.preferGles;
  std::unique_ptr<SdlGlWindow> win = SdlGlWindow::open(wo, error);
  if (!win) return nullptr;
  log.line("render: " + win->contextDescription());
  GlGraphicsOptions go;
  go.assetDir = resolveAssetDir(o.assetDir);
  go.assets = o.assets ? o.assets : &sdlAssets();
  go.gles = win->gles();
  go.shadowMapSize = o.shadowMapSize;
  go.presentToWindow = false;  // the frame stays in the renderer's own framebuffer
  std::unique_ptr<Graphics> gfx = makeGlGraphics(go, log, error);
  if (!gfx) return nullptr;
  return std::make_unique<HeadlessFrontend>(std::move(win), std::move(gfx), o);
}

}  // namespace zb
