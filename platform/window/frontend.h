// The front ends: a real SDL window with GL, or headless (no display; software GL only when a
// screenshot is wanted). Both feed the same Runtime; only the window differs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/asset_reader.h"
#include "platform/input/input.h"
#include "platform/render/graphics.h"
#include "platform/window/asset_folders.h"

namespace zb {

class Log;

struct FrontendOptions {
  int width = 1280;
  int height = 720;
  bool graphics = true;       // headless: draw (for screenshots) through an offscreen GL context
  double fixedStep = 1.0 / 60.0;  // headless frame step
  std::string title = "Zembravo";
  std::string assetDir;       // fonts/, shaders/ and models/ live here; empty: resolveAssetDir("")
  const AssetReader* assets = nullptr;  // reads them; null: the SDL reader
  bool preferGles = false;    // try a GLES 3.0 context first; ZB_GL=gles (or gl) allows that one only
  bool uncapped = false;      // window: neither pacing nor vsync (benchmarks see a frame's real cost)
  int shadowMapSize = 2048;   // the sun's shadow map, texels a side; lower for low quality, 0 = none
  std::string programCacheDir;  // the renderer keeps its linked programs here; empty: none kept
  // The window losing focus sends the game to the background, as minimising does. Off for runs
  // bounded by --frames (tools, tests): on a shared display the focus is not the player's.
  bool focusIsLifecycle = true;
  // Called once the display has been found usable, before the window, its GL context and the
  // renderer are made on it: start-up work that must not run for a game that cannot show (opening
  // the player's store) overlaps them.
  std::function<void()> displayReady;
};

class Frontend {
 public:
  virtual ~Frontend() = default;
  // The renderer (a null one when nothing is drawn). Never null.
  virtual Graphics* graphics() = 0;
  // This frame's events, in order, with the origin at the bottom-left.
  virtual void pollEvents(std::vector<InputEvent>& out) = 0;
  // Waits for the next frame (window: display pacing, sleeping rather than spinning) and
  // returns the real time step; headless returns its fixed step at once.
  virtual double nextFrame() = 0;
  // Shows the finished frame.
  virtual void present() = 0;
  // While the app is in the background: sleeps until the system has an event for the game (the
  // window); headless returns at once, its scripted events come frame by frame.
  virtual void waitForEvents() {}
  // Where the system may end the app right after saying it leaves (iOS), the loop's lifecycle
  // handler gets those events at once, while SDL raises them; headless has none.
  virtual void setUrgentAppEvents(std::function<void(std::vector<InputEvent>&)> handler) { (void)handler; }
  // The phone keyboard / SDL text input, on while a text field has the keyboard.
  virtual void setTextInput(bool on) = 0;
  virtual void screenSize(int& width, int& height) = 0;
  // What a phone does with a lost GL context: the renderer gives up its GL objects, the context
  // is replaced by a new one, and the renderer makes everything again in it. False, with the
  // reason, when the new context or the renderer's objects cannot be made.
  virtual bool recreateGraphicsContext(std::string* error) {
    (void)error;
    return true;
  }
};

// A window's slow start-up, begun before the rest of the game's so that it overlaps the display's
// own: SDL's first set-up (it asks for the session bus, which may spawn a helper process, cheapest
// while the game is still small) on this thread, and the GL driver's libraries loaded on a worker
// while the display is opened. Keep it until the window is made; it goes once its worker is done
// and lets go of what the window did not take. Nothing is started without a display to open.
class WindowHeadStart {
 public:
  virtual ~WindowHeadStart() = default;
};
std::unique_ptr<WindowHeadStart> startWindowEarly();

std::unique_ptr<Frontend> makeWindowFrontend(const FrontendOptions& o, Log& log, std::string* error);
std::unique_ptr<Frontend> makeHeadlessFrontend(const FrontendOptions& o, Log& log, std::string* error);

// Writes RGBA pixels (top row first) as a PNG file.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string* error);

}  // namespace zb
