/*
 * Makes an SDL window with a GL context and holds both until destroyed. open() starts SDL video,
 * then has tryContext() set the GL attributes, make the window and make the context, in that
 * order. A failed try leaves no window behind, so the next one can ask for the other kind of GL.
 * The kind and depth that worked are kept, which lets recreateContext() ask for the same again in
 * the same window.
 */
#include "platform/window/sdl_gl_window.h"

#include <cstdlib>
#include <cstring>

#include "platform/window/sdl_app_events.h"

namespace zb {

std::unique_ptr<SdlGlWindow> SdlGlWindow::open(const SdlGlWindowOptions& o, std::string* error) {
  // The runtime turns the mouse into finger 0 itself; SDL must not invent touches or clicks.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  setPhoneHints();
  std::unique_ptr<SdlGlWindow> w(new SdlGlWindow());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("cannot start SDL video: ") + SDL_GetError();
    return nullptr;
  }
  // Set only after the start succeeded, so the destructor quits the video subsystem just when this
  // object started it.
  w->videoStarted_ = true;
  if (o.videoStarted) o.videoStarted();
  // ZB_GL=gles (or gl) asks for that context and no other: a run that proves the phones' GLES
  // 3.0 path must fail rather than quietly draw on desktop GL.
  const char* want = std::getenv("ZB_GL");
  // With ZB_GL unset or holding another word, both flags stay false and preferGles decides the
  // order below.
  bool onlyGles = want && std::strcmp(want, "gles") == 0;
  bool onlyGl = want && std::strcmp(want, "gl") == 0;
  std::string firstError, secondError;
  if (onlyGles || onlyGl) {
    if (w->tryContext(o, onlyGles, &firstError)) {
      SDL_GL_MakeCurrent(w->window_, w->context_);
      return w;
    }
    if (error) *error = std::string("no ") + (onlyGles ? "GLES 3.0" : "GL 3.3") + " context (ZB_GL=" + want + "): " + firstError;
    return nullptr;
  }
  bool glesFirst = o.preferGles;
  // The second try runs only if the first fails: with preferGles false, GL 3.3 core comes first,
  // then GLES 3.0.
  if (w->tryContext(o, glesFirst, &firstError) || w->tryContext(o, !glesFirst, &secondError)) {
    SDL_GL_MakeCurrent(w->window_, w->context_);
    return w;
  }
  if (error) *error = "no GL context: " + firstError + "; " + secondError;
  return nullptr;
}

// Must run before the window is made, since SDL picks its pixel format from these. They are global
// to SDL, so the reset clears what an earlier try set.
void SdlGlWindow::setAttributes(bool gles, bool depth) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // A window the renderer draws in needs depth; one that only receives copies needs none.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth ? 24 : 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

// The old context's GL objects go with it, so the renderer must release its own before this call
// and make them again after.
bool SdlGlWindow::recreateContext(std::string* error) {
  if (context_) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  setAttributes(gles_, depth_);
  context_ = SDL_GL_CreateContext(window_);
  if (!context_ || SDL_GL_MakeCurrent(window_, context_) != 0) {
    if (error) *error = std::string("no new GL context: ") + SDL_GetError();
    return false;
  }
  return true;
}

// `error` must not be null here, unlike in open().
bool SdlGlWindow::tryContext(const SdlGlWindowOptions& o, bool gles, std::string* error) {
  depth_ = o.depth;
  setAttributes(gles, o.depth);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width > 0 ? o.width : 1,
                             o.height > 0 ? o.height : 1, flags);
  if (!window_) {
    *error = std::string(gles ? "GLES 3.0: " : "GL 3.3 core: ") + SDL_GetError();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    *error = std::string(gles ? "GLES 3.0: " : "GL 3.3 core: ") + SDL_GetError();
    // Only after SDL_GetError() was read, as destroying the window could change the message.
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  gles_ = gles;
  using GetString = const unsigned char* (*)(unsigned);
  // Works because SDL_GL_CreateContext leaves the new context current.
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* version = getString ? getString(0x1F02 /* GL_VERSION */) : nullptr;
  const unsigned char* renderer = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
  description_ = std::string(gles ? "GLES " : "GL ") + (version ? reinterpret_cast<const char*>(version) : "?") + " on " +
                 (renderer ? reinterpret_cast<const char*>(renderer) : "?") + " (" + SDL_GetCurrentVideoDriver() + ")";
  return true;
}

// Each step is guarded, so this also cleans up after an open() that stopped halfway.
SdlGlWindow::~SdlGlWindow() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlGlWindow::windowSize(int& w, int& h) const { SDL_GetWindowSize(window_, &w, &h); }
// In pixels, where windowSize() is in screen units: at a scale of 2, a 1280 x 720 window has 2560
// x 1440 here.
void SdlGlWindow::drawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window_, &w, &h); }
void SdlGlWindow::makeCurrent() const { SDL_GL_MakeCurrent(window_, context_); }

}  // namespace zb
