// A fresh program context per test: in-memory store, no-GPU graphics, a captured log, a scene
// folder of the test's own, and a runtime with a fixed 1/60 s frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/house_ads.h"
#include "platform/core/log.h"
#include "platform/input/input_script.h"
#include "platform/prefs/memory_prefs.h"
#include "platform/render/graphics.h"
#include "platform/render/picture.h"
#include "platform/runtime/program.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/web/web.h"
#include "tests/support/temp_dir.h"

namespace zb::test {

// Records the links the game opens, with the game's scheme rule.
class RecordingLinks : public Links {
 public:
  bool open(const std::string& url) override {
    if (!linkSchemeAllowed(url)) {
      refused.push_back(url);
      return false;
    }
    opened.push_back(url);
    return true;
  }
  void quit() override { quitCalled = true; }
  std::vector<std::string> opened, refused;
  bool quitCalled = false;
};

class TestGame {
 public:
  TestGame();
  ~TestGame();

  Log log;
  MemoryPrefs memoryPrefs;
  RecordingLinks links;
  std::unique_ptr<Graphics> graphics;
  PictureStore pictures{nullptr, &log};
  Registry registry;
  Program program;
  HouseAds ads{program};  // the advertising stand-in, as the game has it
  TempDir scenes;
  std::unique_ptr<Runtime> runtime;

  // Writes a scene file into the test's scene folder.
  void writeScene(const std::string& name, const std::string& text) { scenes.write(name + ".toml", text); }
  // Loads a scene by name; fails the test with the loader's message on error.
  bool load(const std::string& name);
  // Runs frames at 1/60 s, feeding the script's events (if any) by frame number.
  void frames(int n);
  void frame(const std::vector<InputEvent>& events = {});
  InputScript script;
  // The drawn centre of the overlay image at `objectPath` (fails the test when there is none).
  Vec2 centreOf(const std::string& objectPath);
  // A finger that begins and ends at a point, or on an overlay image's centre, over two frames.
  void tap(Vec2 point, int finger = 0);
  void tapImage(const std::string& objectPath, int finger = 0) { tap(centreOf(objectPath), finger); }
  // Adds a picture of the given size under a name, so scenes and components can find it.
  PictureRef addPicture(const std::string& name, int w = 4, int h = 4);
};

// A touch event at a screen point (origin bottom-left).
InputEvent fingerDown(int id, float x, float y);
InputEvent fingerMove(int id, float x, float y);
InputEvent fingerUp(int id, float x, float y);
InputEvent mouseDown(float x, float y);
InputEvent mouseUp(float x, float y);

}  // namespace zb::test
