// The desktop window: a resizable, high-DPI aware SDL window drawn with GL, paced to the display.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "platform/core/log.h"
#include "platform/render/gl_graphics.h"
#include "platform/window/frame_pacer.h"
#include "platform/window/sdl_app_events.h"
#include "platform/window/frontend.h"
#include "platform/window/sdl_asset_reader.h"
#include "platform/window/sdl_gl_window.h"
#include "platform/window/sdl_input_mapper.h"
#include "platform/window/sdl_sensor.h"

namespace zb {

namespace {

constexpr double kFallbackInterval = 1.0 / 60.0;

class WindowFrontend : public Frontend {
 public:
  WindowFrontend(std::unique_ptr<SdlGlWindow> win, std::unique_ptr<Graphics> gfx, double interval, bool vsync,
                 bool focusIsLifecycle)
      : win_(std::move(win)), gfx_(std::move(gfx)), pacer_(interval), vsync_(vsync), focusIsLifecycle_(focusIsLifecycle) {
    // SDL starts text input with the video; the game asks for it only while a field is focused.
    SDL_StopTextInput();
    refreshSizes();
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(win_->window(), &mode) == 0) refreshHz_ = mode.refresh_rate;
  }

  ~WindowFrontend() override {
    mapper_.closePads();
    if (pads_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    // The renderer's GL objects go before the context.
    win_->makeCurrent();
    gfx_.reset();
  }

  Graphics* graphics() override { return gfx_.get(); }

  void pollEvents(std::vector<InputEvent>& out) override {
    // Controllers and the tilt sensor are looked for once the first frame shows: their device
    // scan would only hold the first screen back, and the ones plugged in arrive as added.
    if (presented_ && !devicesStarted_) {
      devicesStarted_ = true;
      accel_ = std::make_unique<SdlAccelerometer>();
      pads_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }
    SDL_PumpEvents();
    const Uint32 ours = SDL_GetWindowID(win_->window());
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) {
        InputEvent q;
        q.type = InputEvent::Quit;
        out.push_back(q);
      } else if (appEvent(e, ours, out)) {
        // the phone's lifecycle (or the window's minimise and focus), already appended
      } else if (e.type == SDL_WINDOWEVENT) {
        if (e.window.windowID != ours) continue;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          InputEvent q;
          q.type = InputEvent::Quit;
          out.push_back(q);
        }
      } else if (windowOf(e) == 0 || windowOf(e) == ours) {
        mapper_.map(e, out);
      }
    }
    // The phone's tilt, for tilt steering.
    if (accel_) accel_->poll(out);
    // Checked every frame rather than trusted to events: a move to a screen of another density
    // changes the pixels without a size event.
    int pw = pixelW_, ph = pixelH_;
    refreshSizes();
    if (pw != pixelW_ || ph != pixelH_) {
      InputEvent r;
      r.type = InputEvent::Resize;
      r.width = pixelW_;
      r.height = pixelH_;
      out.push_back(r);
    }
  }

  double nextFrame() override {
    if (vsync_) pacer_.setInterval(vsyncInterval(shownLast_, refreshHz_));
    shownLast_ = false;
    return pacer_.wait();
  }

  void present() override {
    SDL_GL_SwapWindow(win_->window());
    presented_ = shownLast_ = true;
  }

  void setUrgentAppEvents(std::function<void(std::vector<InputEvent>&)> handler) override {
    if (!handler) {
      urgent_.setHandler({});
      return;
    }
    urgent_.setHandler([this, handler](std::vector<InputEvent>& events) {
      // The queued copy that follows changes nothing more.
      away_ = true;
      mapper_.forgetFingers();
      handler(events);
    });
  }

  bool recreateGraphicsContext(std::string* error) override {
    if (!win_) return true;  // nothing is drawn
    gfx_->releaseGpuObjects(true);
    if (!win_->recreateContext(error)) return false;
    SDL_GL_SetSwapInterval(vsync_ ? 1 : 0);
    return gfx_->restoreGpuObjects(error);
  }

  // Bounded, so a run with --frames still ends while the window is away; a wake a second is
  // nothing next to drawing.
  void waitForEvents() override { SDL_WaitEventTimeout(nullptr, 1000); }

  void setTextInput(bool on) override {
    if (on == textInput_) return;
    textInput_ = on;
    if (on) SDL_StartTextInput();
    else SDL_StopTextInput();
  }

  void screenSize(int& width, int& height) override {
    width = pixelW_;
    height = pixelH_;
  }

 private:
  static Uint32 windowOf(const SDL_Event& e) {
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: return e.button.windowID;
      case SDL_MOUSEMOTION: return e.motion.windowID;
      case SDL_KEYDOWN:
      case SDL_KEYUP: return e.key.windowID;
      case SDL_TEXTINPUT: return e.text.windowID;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: return e.tfinger.windowID;
      default: return 0;
    }
  }

  // A lifecycle event (the app's, or the window's minimise, restore and focus): appended when it
  // changes whether the game is away. True when the SDL event was one.
  bool appEvent(const SDL_Event& e, Uint32 ours, std::vector<InputEvent>& out) {
    std::vector<InputEvent> mapped;
    if (!mapAppEvent(e, ours, mapped)) return false;
    bool focus = e.type == SDL_WINDOWEVENT &&
                 (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
    for (const InputEvent& m : mapped) {
      bool leaving = m.type == InputEvent::AppBackground, returning = m.type == InputEvent::AppForeground;
      if (focus && !focusIsLifecycle_) continue;
      // Only changes reach the game: the window's first show and focus are no return from away.
      if ((returning && !away_) || (leaving && away_)) continue;
      if (leaving || returning) away_ = leaving;
      // Fingers on the screen when the app leaves never send their up; the game cancels them.
      if (leaving) mapper_.forgetFingers();
      out.push_back(m);
    }
    return true;
  }

  void refreshSizes() {
    int ww = 1, wh = 1;
    win_->windowSize(ww, wh);
    win_->drawableSize(pixelW_, pixelH_);
    mapper_.setSizes(ww, wh, pixelW_, pixelH_);
  }

  std::unique_ptr<SdlGlWindow> win_;
  std::unique_ptr<Graphics> gfx_;
  SdlInputMapper mapper_;
  std::unique_ptr<SdlAccelerometer> accel_;
  FramePacer pacer_;
  int pixelW_ = 1, pixelH_ = 1;
  bool textInput_ = false;
  bool vsync_ = false;
  bool focusIsLifecycle_;
  UrgentAppEvents urgent_;
  bool away_ = false;  // in the background, as last told to the game
  bool pads_ = false;  // the controller subsystem is ours to end
  bool presented_ = false, devicesStarted_ = false;
  bool shownLast_ = false;  // the frame before this one was presented
  int refreshHz_ = 0;       // the display's, 0 where it does not say
};

bool set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

#if defined(__linux__) && !defined(__ANDROID__)
// The libraries a desktop's first GL context loads, loaded ahead: the GL library SDL opens for X11,
// Mesa's GLX (or, without X11, EGL) library, and Mesa's driver, one file for every one of its
// drivers (the software one included), which brings the compiler library whose relocation is most
// of a context's start-up. Where a library is missing or the display turns out to use another,
// this only cost the worker.
std::vector<void*> loadGlLibraries() {
  std::vector<void*> held;
  auto load = [&held](const std::string& name) -> void* {
    void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_GLOBAL);  // as the GL loaders open them
    if (h) held.push_back(h);
    return h;
  };
  if (set("DISPLAY")) load(set("SDL_OPENGL_LIBRARY") ? std::getenv("SDL_OPENGL_LIBRARY") : "libGL.so.1");
  // A driver folder of the player's own choosing is theirs to load from.
  if (set("LIBGL_DRIVERS_PATH") || set("LIBGL_ALWAYS_INDIRECT")) return held;
  void* mesa = load(set("DISPLAY") ? "libGLX_mesa.so.0" : "libEGL_mesa.so.0");
  link_map* where = nullptr;
  if (!mesa || dlinfo(mesa, RTLD_DI_LINKMAP, &where) != 0 || !where || !where->l_name) return held;
  std::string path = where->l_name;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return held;
  path.resize(slash);
  load(path + "/dri/swrast_dri.so");
  return held;
}
#endif

class EarlyWindow final : public WindowHeadStart {
 public:
  EarlyWindow() {
    events_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
#if defined(__linux__) && !defined(__ANDROID__)
    loader_ = std::thread([this] { held_ = loadGlLibraries(); });
#endif
  }
  ~EarlyWindow() override {
    if (loader_.joinable()) loader_.join();
#if defined(__linux__) && !defined(__ANDROID__)
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) dlclose(*it);  // the window holds its own
#endif
    if (events_) SDL_QuitSubSystem(SDL_INIT_EVENTS);  // video holds its own count
  }

 private:
  bool events_ = false;
  std::thread loader_;
  std::vector<void*> held_;
};

bool hasDisplay() { return set("DISPLAY") || set("WAYLAND_DISPLAY"); }

}  // namespace

std::unique_ptr<WindowHeadStart> startWindowEarly() {
  if (!hasDisplay()) return nullptr;
  return std::make_unique<EarlyWindow>();
}

std::unique_ptr<Frontend> makeWindowFrontend(const FrontendOptions& o, Log& log, std::string* error) {
  const char* display = std::getenv("DISPLAY");
  if (!hasDisplay()) {
    if (error) *error = "no display for a window (DISPLAY is not set); use --headless";
    return nullptr;
  }
  SdlGlWindowOptions wo;
  wo.title = o.title;
  wo.width = o.width;
  wo.height = o.height;
  wo.preferGles = o.preferGles;
  // The renderer draws the frame in the window itself, the 3D view apart with its own depth: a
  // window without a depth buffer lets software GL draw the 2D and the scaled-up view on its fast
  // path, and saves the screen's worth of depth.
  wo.depth = false;
  // When the display cannot be reached SDL quietly falls back to a driver with no screen; a window
  // nobody can see must be an error, not a game running on unseen.
  auto usable = [] {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
  };
  // What waits for a usable display starts as soon as the display is known, alongside the window.
  bool ready = false;
  wo.videoStarted = [&] {
    if (!usable()) return;
    ready = true;
    if (o.displayReady) o.displayReady();
  };
  std::unique_ptr<SdlGlWindow> win = SdlGlWindow::open(wo, error);
  if (!win) return nullptr;
  log.line("render: " + win->contextDescription());
  if (!ready) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (error)
      *error = std::string("no usable display (DISPLAY=") + (display ? display : "") + ", video driver '" +
               (driver ? driver : "none") + "'); use --headless to run without one";
    return nullptr;
  }
  // Uncapped: no swap interval and no pacing interval, so the loop runs as fast as frames cost.
  bool vsync = !o.uncapped && SDL_GL_SetSwapInterval(1) == 0;
  if (o.uncapped) SDL_GL_SetSwapInterval(0);
  double interval = o.uncapped ? 0.0 : vsync ? vsyncInterval(false, 0) : kFallbackInterval;
  GlGraphicsOptions go;
  go.assetDir = resolveAssetDir(o.assetDir);
  go.assets = o.assets ? o.assets : &sdlAssets();
  go.gles = win->gles();
  go.shadowMapSize = o.shadowMapSize;
  go.presentToWindow = true;
  go.windowDepth = wo.depth;
  go.programCacheDir = o.programCacheDir;
  std::unique_ptr<Graphics> gfx = makeGlGraphics(go, log, error);
  if (!gfx) return nullptr;
  return std::make_unique<WindowFrontend>(std::move(win), std::move(gfx), interval, vsync, o.focusIsLifecycle);
}

}  // namespace zb
