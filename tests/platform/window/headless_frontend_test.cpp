// The headless front end: a fixed step, no events, and no SDL video unless it draws.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/core/log.h"
#include "platform/window/frontend.h"

namespace zb {
namespace {

// Builds front ends with makeHeadlessFrontend from a filled-in FrontendOptions and checks what
// comes back with drawing off, with drawing on, and with an asset folder that does not exist. A
// failed build gives a null pointer and a reason in err, so the tests check the pointer before
// they use it.
TEST(HeadlessFrontend, WithoutGraphicsItTouchesNoVideoAndStepsAtItsFixedRate) {
  Log log;
  log.capture(true);
  FrontendOptions o;
  o.graphics = false;
  o.width = 640;
  o.height = 360;
  o.fixedStep = 0.02;
  std::string err;
  auto fe = makeHeadlessFrontend(o, log, &err);
  ASSERT_TRUE(fe) << err;
  // SDL_WasInit reports on the whole process, so video left running by an earlier test in the same
  // run would fail this too.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  ASSERT_NE(fe->graphics(), nullptr);
  std::vector<uint8_t> px;
  int pw = 0, ph = 0;
  EXPECT_FALSE(fe->graphics()->readPixels(px, pw, ph)) << "the null renderer draws nothing";
  EXPECT_DOUBLE_EQ(fe->nextFrame(), 0.02);
  EXPECT_DOUBLE_EQ(fe->nextFrame(), 0.02);
  std::vector<InputEvent> events;
  fe->pollEvents(events);
  EXPECT_TRUE(events.empty());
  int w = 0, h = 0;
  fe->screenSize(w, h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);
}

TEST(HeadlessFrontend, WithGraphicsItDrawsWithGlAndReadsTheFrameBack) {
  Log log;
  log.capture(true);
  FrontendOptions o;
  o.width = 64;
  o.height = 48;
  o.assetDir = ZB_TEST_ASSET_DIR;
  std::string err;
  auto fe = makeHeadlessFrontend(o, log, &err);
  ASSERT_TRUE(fe) << err;
  Graphics* g = fe->graphics();
  g->beginFrame(64, 48);
  RenderScene s;
  s.hasCamera = true;
  s.camera.clear = {0, 1, 0, 1};
  g->renderScene(s, nullptr);
  g->endFrame();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(g->readPixels(px, w, h));
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  // The scene has a camera and nothing to draw, so the clear colour {0, 1, 0, 1} shows: green
  // (px[1]) at 255, red (px[0]) at 0.
  EXPECT_EQ(px[1], 255);
  EXPECT_EQ(px[0], 0);
}

TEST(HeadlessFrontend, AMissingAssetFolderIsAClearError) {
  Log log;
  log.capture(true);
  FrontendOptions o;
  o.width = 32;
  o.height = 32;
  o.assetDir = "/nonexistent-zembravo-assets";
  std::string err;
  EXPECT_EQ(makeHeadlessFrontend(o, log, &err), nullptr);
  EXPECT_NE(err.find("lit.vert"), std::string::npos) << err;
}

}  // namespace
}  // namespace zb
