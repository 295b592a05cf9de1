// The real window, under a display (Xvfb in CI). Without DISPLAY these tests skip and say why.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <thread>

#include "platform/core/log.h"
#include "platform/render/graphics.h"
#include "platform/render/picture.h"
#include "platform/window/frontend.h"

namespace zb {
namespace {

class WindowFrontendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) GTEST_SKIP() << "no DISPLAY: the window tests need an X server (scripts/test.sh starts Xvfb)";
    log.capture(true);
    FrontendOptions o;
    o.width = 320;
    o.height = 240;
    o.assetDir = ZB_TEST_ASSET_DIR;
    o.focusIsLifecycle = false;  // the shared test display moves the focus between windows
    std::string err;
    fe = makeWindowFrontend(o, log, &err);
    ASSERT_TRUE(fe) << err;
    // Let the window appear and its first size and focus events arrive.
    std::vector<InputEvent> drop;
    for (int i = 0; i < 5; ++i) {
      fe->pollEvents(drop);
      SDL_Delay(10);
    }
  }

  // Pushes an event and polls until the front end hands back something.
  std::vector<InputEvent> pushAndPoll(SDL_Event e) {
    EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    std::vector<InputEvent> out;
    for (int i = 0; i < 20 && out.empty(); ++i) fe->pollEvents(out);
    std::erase_if(out, [](const InputEvent& ev) { return ev.type == InputEvent::MouseMove || ev.type == InputEvent::Resize; });
    return out;
  }

  Log log;
  std::unique_ptr<Frontend> fe;
};

TEST_F(WindowFrontendTest, OpensAtItsSizeInPixels) {
  int w = 0, h = 0;
  fe->screenSize(w, h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
}

TEST_F(WindowFrontendTest, ThePhonesBackKeyComesToTheGameItsThreadRunsOnInTheBackgroundAndItStaysLandscape) {
  EXPECT_TRUE(SDL_GetHintBoolean(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, SDL_FALSE));
  EXPECT_FALSE(SDL_GetHintBoolean(SDL_HINT_ANDROID_BLOCK_ON_PAUSE, SDL_TRUE));
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_ORIENTATIONS), "LandscapeLeft LandscapeRight");
}

TEST_F(WindowFrontendTest, PushedMouseButtonArrivesWithTheOriginBottomLeft) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.x = 30;
  e.button.y = 40;
  std::vector<InputEvent> out = pushAndPoll(e);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, InputEvent::MouseDown);
  EXPECT_EQ(out[0].finger, 0);
  EXPECT_EQ(out[0].position, (Vec2{30, 240 - 1 - 40}));
}

TEST_F(WindowFrontendTest, PushedKeyArrivesByItsName) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = SDLK_LEFT;
  e.key.keysym.scancode = SDL_SCANCODE_LEFT;
  std::vector<InputEvent> out = pushAndPoll(e);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, InputEvent::KeyDown);
  EXPECT_EQ(out[0].key, "Left");
}

TEST_F(WindowFrontendTest, QuitRequestArrivesAsQuit) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  std::vector<InputEvent> out = pushAndPoll(e);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().type, InputEvent::Quit);
}

TEST_F(WindowFrontendTest, MinimisingSendsTheAppAwayAndForgetsTheFingersItHeld) {
  const Uint32 ours = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  ASSERT_NE(ours, 0u);
  SDL_Event down{};
  down.type = SDL_FINGERDOWN;
  down.tfinger.touchId = 5;
  down.tfinger.fingerId = 1;
  down.tfinger.x = down.tfinger.y = 0.5f;
  down.tfinger.windowID = ours;
  std::vector<InputEvent> out = pushAndPoll(down);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, InputEvent::FingerDown);

  SDL_Event minimised{};
  minimised.type = SDL_WINDOWEVENT;
  minimised.window.event = SDL_WINDOWEVENT_MINIMIZED;
  minimised.window.windowID = ours;
  out = pushAndPoll(minimised);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().type, InputEvent::AppBackground);

  SDL_Event up = down;
  up.type = SDL_FINGERUP;
  ASSERT_EQ(SDL_PushEvent(&up), 1);
  fe->waitForEvents();  // something is waiting: returns at once
  out.clear();
  fe->pollEvents(out);
  // The window's own focus may come and go meanwhile; the finger is what matters here.
  std::erase_if(out, [](const InputEvent& ev) { return ev.type != InputEvent::FingerUp && ev.type != InputEvent::FingerMove; });
  EXPECT_TRUE(out.empty()) << "the finger was the system's once the app left; the game cancels it itself";
}

TEST_F(WindowFrontendTest, LeavingIsHandledWhileSdlRaisesItOnTheGamesThreadAndFromTheQueueOtherwise) {
  std::vector<InputEvent::Type> handled;
  fe->setUrgentAppEvents([&](std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) handled.push_back(e.type);
  });
  auto push = [](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    EXPECT_EQ(SDL_PushEvent(&e), 1);
  };
  auto appEventsPolled = [&] {
    std::vector<InputEvent> out;
    for (int i = 0; i < 5; ++i) fe->pollEvents(out);
    std::vector<InputEvent::Type> types;
    for (const InputEvent& e : out)
      if (e.type == InputEvent::AppBackground || e.type == InputEvent::AppForeground || e.type == InputEvent::Quit)
        types.push_back(e.type);
    return types;
  };
  // Android: SDL raises it on the Java thread; the loop reads it from the queue.
  std::thread java([&] { push(SDL_APP_WILLENTERBACKGROUND); });
  java.join();
  EXPECT_TRUE(handled.empty());
  EXPECT_EQ(appEventsPolled(), std::vector<InputEvent::Type>{InputEvent::AppBackground});
  push(SDL_APP_DIDENTERFOREGROUND);
  EXPECT_EQ(appEventsPolled(), std::vector<InputEvent::Type>{InputEvent::AppForeground});
  // iOS: raised inside the game's own pump, handled before the pump returns.
  push(SDL_APP_WILLENTERBACKGROUND);
  EXPECT_EQ(handled, std::vector<InputEvent::Type>{InputEvent::AppBackground});
  push(SDL_APP_TERMINATING);
  EXPECT_EQ(handled.size(), 2u) << "terminating leaves the screen at once too";
  EXPECT_EQ(appEventsPolled(), std::vector<InputEvent::Type>{InputEvent::Quit}) << "the queued copies add only the quit";
  fe->setUrgentAppEvents(nullptr);
  push(SDL_APP_WILLENTERBACKGROUND);
  EXPECT_EQ(handled.size(), 2u);
}

TEST_F(WindowFrontendTest, PresentShowsTheFrameAndTheScreenshotStillReadsIt) {
  Graphics* g = fe->graphics();
  int w = 0, h = 0;
  fe->screenSize(w, h);
  for (int frame = 0; frame < 3; ++frame) {
    double dt = fe->nextFrame();
    EXPECT_GT(dt, 0);
    g->beginFrame(w, h);
    RenderScene s;
    s.hasCamera = true;
    s.camera.clear = {0, 0, 1, 1};
    g->renderScene(s, nullptr);
    g->endFrame();
    fe->present();
  }
  std::vector<uint8_t> px;
  int pw = 0, ph = 0;
  ASSERT_TRUE(g->readPixels(px, pw, ph));
  EXPECT_EQ(pw, w);
  EXPECT_EQ(ph, h);
  EXPECT_EQ(px[(static_cast<size_t>(ph / 2) * pw + pw / 2) * 4 + 2], 255);
  fe->setTextInput(true);
  EXPECT_TRUE(SDL_IsTextInputActive());
  fe->setTextInput(false);
  EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(WindowFrontendTest, TheViewDrawnIntoTheWindowHidesWhatIsBehindItsNearestSurfaces) {
  // The window has no depth buffer of its own; the view drawn onto it still needs one. A small
  // red box near the camera stands before a large blue one: the renderer draws the near one
  // first, so without depth the far one would cover it.
  Graphics* g = fe->graphics();
  int w = 0, h = 0;
  fe->screenSize(w, h);
  RenderScene s;
  s.hasCamera = true;  // at the origin, looking down +z
  s.camera.clear = {0, 0, 0, 1};
  auto box = [](float z, float size, Color c) {
    RenderItem it;
    it.mesh = "box";
    it.world = Mat4::trs({0, 0, z}, {}, {size, size, size});
    it.material.color = c;
    it.material.unlit = true;
    return it;
  };
  s.items = {box(3, 1, {1, 0, 0, 1}), box(8, 6, {0, 0, 1, 1})};
  g->beginFrame(w, h);
  g->renderScene(s, nullptr);
  g->endFrame();
  std::vector<uint8_t> px;
  int pw = 0, ph = 0;
  ASSERT_TRUE(g->readPixels(px, pw, ph));
  auto pixel = [&](int x, int y) { return &px[(static_cast<size_t>(y) * pw + x) * 4]; };
  const uint8_t* middle = pixel(pw / 2, ph / 2);
  EXPECT_GT(middle[0], 200) << "the near box, in front";
  EXPECT_LT(middle[2], 50);
  const uint8_t* aside = pixel(pw / 2 + pw / 5, ph / 2);
  EXPECT_GT(aside[2], 200) << "the far box, beside the near one";
  EXPECT_LT(aside[0], 50);
}

TEST_F(WindowFrontendTest, PicturesKeepTheirColoursWithAndWithoutATintOnTheWindow) {
  // On the window, software GL draws an untinted upright picture on its fast path; a tinted one
  // must not go there (it came out blank). Each is drawn at its own size, over a grey frame.
  Graphics* g = fe->graphics();
  int w = 0, h = 0;
  fe->screenSize(w, h);
  auto picture = std::make_shared<Picture>();
  picture->name = "orange";
  picture->width = picture->height = 40;
  for (int i = 0; i < 40 * 40; ++i)
    for (uint8_t c : {230, 120, 20, 255}) picture->rgba.push_back(c);
  picture->version = 1;
  struct Case {
    Color tint;
    int r, g, b;  // over grey 128
  };
  const Case cases[] = {{{1, 1, 1, 1}, 230, 120, 20}, {{0.5f, 1, 1, 1}, 115, 120, 20}, {{1, 1, 1, 0.5f}, 179, 124, 74}};
  std::vector<OverlayDraw> draws;
  for (size_t i = 0; i < std::size(cases); ++i) {
    OverlayDraw d;
    d.rect = {10.f + 60.f * static_cast<float>(i), 10, 40, 40};
    d.color = cases[i].tint;
    d.picture = picture;
    draws.push_back(d);
  }
  RenderScene grey;
  grey.hasCamera = true;
  grey.camera.clear = {128 / 255.f, 128 / 255.f, 128 / 255.f, 1};
  std::vector<uint8_t> px;
  int pw = 0, ph = 0;
  for (int frame = 0; frame < 2; ++frame) {  // the first frame may only start the upload
    g->beginFrame(w, h);
    g->renderScene(grey, nullptr);
    g->drawOverlay(draws);
    g->endFrame();
    ASSERT_TRUE(g->readPixels(px, pw, ph));
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const int x = 30 + 60 * static_cast<int>(i), y = ph - 30;  // the middle of the picture, from the top
    const uint8_t* p = &px[(static_cast<size_t>(y) * pw + x) * 4];
    SCOPED_TRACE("case " + std::to_string(i));
    EXPECT_NEAR(p[0], cases[i].r, 4);
    EXPECT_NEAR(p[1], cases[i].g, 4);
    EXPECT_NEAR(p[2], cases[i].b, 4);
  }
}

}  // namespace
}  // namespace zb
