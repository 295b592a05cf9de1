/*
 * Wires a Program to the fixture's own services and drives its Runtime frame by frame. The Program
 * holds pointers to members, so these must outlive the runtime. A test loads a scene, then steps
 * it; taps and longer runs all pass through frame().
 */
#include "tests/support/test_program.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"

namespace zb::test {

TestGame::TestGame() : graphics(makeNullGraphics()) {
  log.capture(true, false);
  registerPlatformComponents(registry);
  program.log = &log;
  program.prefs = &memoryPrefs;
  program.links = &links;
  program.graphics = graphics.get();
  program.pictures = &pictures;
  program.registry = &registry;
  program.ads = &ads;
  program.sceneFolder = scenes.path();
  // Built last, once the program's pointers and scene folder are set.
  runtime = std::make_unique<Runtime>(program);
}

// Ends the runtime while the members that program points to are still alive.
TestGame::~TestGame() { runtime.reset(); }

bool TestGame::load(const std::string& name) {
  std::string err;
  bool ok = runtime->loadSceneNow(name, &err);
  EXPECT_TRUE(ok) << err;
  return ok;
}

void TestGame::frame(const std::vector<InputEvent>& events) {
  // Asks the script for the frame about to run: with frameCount() at 5, that is frame 6. The
  // caller's events follow the scripted ones.
  std::vector<InputEvent> all = script.eventsFor(runtime->frameCount() + 1);
  all.insert(all.end(), events.begin(), events.end());
  runtime->runFrame(1.0 / 60.0, all);
}

void TestGame::frames(int n) {
  for (int i = 0; i < n; ++i) frame();
}

Vec2 TestGame::centreOf(const std::string& objectPath) {
  SceneObject* o = runtime->scene() ? runtime->scene()->find(objectPath) : nullptr;
  OverlayImage* img = o ? o->get<OverlayImage>() : nullptr;
  EXPECT_NE(img, nullptr) << "no overlay image at " << objectPath;
  // EXPECT_NE records a failure but doesn't stop the test, so a missing image still needs a return
  // value.
  return img ? img->drawnRect().center() : Vec2{};
}

void TestGame::tap(Vec2 p, int finger) {
  frame({fingerDown(finger, p.x, p.y)});
  frame({fingerUp(finger, p.x, p.y)});
}

PictureRef TestGame::addPicture(const std::string& name, int w, int h) {
  auto p = std::make_shared<Picture>();
  p->name = name;
  p->width = w;
  p->height = h;
  // Four bytes per pixel, all 255, so the default 4 by 4 picture takes 64 bytes. The cast makes
  // the multiplication run in size_t rather than int.
  p->rgba.assign(static_cast<size_t>(w) * h * 4, 255);
  pictures.add(p);
  return p;
}

static InputEvent touch(InputEvent::Type t, int id, float x, float y) {
  InputEvent e;
  e.type = t;
  e.finger = id;
  e.position = {x, y};
  return e;
}

InputEvent fingerDown(int id, float x, float y) { return touch(InputEvent::FingerDown, id, x, y); }
InputEvent fingerMove(int id, float x, float y) { return touch(InputEvent::FingerMove, id, x, y); }
InputEvent fingerUp(int id, float x, float y) { return touch(InputEvent::FingerUp, id, x, y); }
InputEvent mouseDown(float x, float y) { return touch(InputEvent::MouseDown, 0, x, y); }
InputEvent mouseUp(float x, float y) { return touch(InputEvent::MouseUp, 0, x, y); }

}  // namespace zb::test
