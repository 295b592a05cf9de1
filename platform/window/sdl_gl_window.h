// An SDL window with a current GL context: desktop GL 3.3 core, or GLES 3.0 when that is refused.
// Shared by the window front end and the headless one (hidden, or offscreen without a display).
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

namespace zb {

struct SdlGlWindowOptions {
  std::string title = "Zembravo";
  int width = 1280, height = 720;  // window size in screen points
  bool hidden = false;
  bool resizable = true;
  bool preferGles = false;
  bool depth = false;  // a depth buffer for the window's framebuffer (the renderer draws in it)
  // Called once SDL video is up, before the window and its context are made (most of the wait).
  std::function<void()> videoStarted;
};

class SdlGlWindow {
 public:
  // Starts SDL video (counted, so several windows may live in one process) and opens the window.
  static std::unique_ptr<SdlGlWindow> open(const SdlGlWindowOptions& o, std::string* error);
  ~SdlGlWindow();
  SdlGlWindow(const SdlGlWindow&) = delete;
  SdlGlWindow& operator=(const SdlGlWindow&) = delete;

  SDL_Window* window() const { return window_; }
  bool gles() const { return gles_; }
  std::string contextDescription() const { return description_; }
  void windowSize(int& w, int& h) const;    // screen points
  void drawableSize(int& w, int& h) const;  // pixels
  void makeCurrent() const;
  // Deletes the GL context and makes a new one of the same kind on the same window, current: what
  // a phone's lost context comes back as. The caller gives up its GL objects first.
  bool recreateContext(std::string* error);

 private:
  SdlGlWindow() = default;
  bool tryContext(const SdlGlWindowOptions& o, bool gles, std::string* error);
  static void setAttributes(bool gles, bool depth);
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool gles_ = false;
  bool depth_ = false;
  bool videoStarted_ = false;
  std::string description_;
};

}  // namespace zb
