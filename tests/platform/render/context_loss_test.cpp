// A phone may lose the GL context in the background. In the middle of a level the renderer gives
// up every GL object, the context is replaced by a new one, and the next frame shows what the
// frame before showed: meshes, pictures read again from their files, shaders and the effects'
// images all made again in the new context.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/overlay/overlay.h"
#include "platform/window/frontend.h"
#include "tests/scenario/shipped_game.h"

namespace zb::test {
namespace {

constexpr int kW = 320, kH = 180;

struct Shot {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
};

Shot shoot(Graphics& g) {
  Shot s;
  EXPECT_TRUE(g.readPixels(s.rgba, s.w, s.h));
  return s;
}

// Share of pixels whose colour differs by more than `tolerance` in any channel.
double differing(const Shot& a, const Shot& b, int tolerance) {
  if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 1.0;
  size_t off = 0;
  for (size_t i = 0; i + 3 < a.rgba.size(); i += 4)
    for (int c = 0; c < 3; ++c)
      if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > tolerance) {
        ++off;
        break;
      }
  return static_cast<double>(off) / static_cast<double>(a.rgba.size() / 4);
}

class ContextLoss : public ::testing::Test {
 protected:
  void SetUp() override {
    FrontendOptions o;
    o.width = kW;
    o.height = kH;
    o.assetDir = ZB_TEST_ASSET_DIR;
    std::string err;
    frontend = makeHeadlessFrontend(o, game.log, &err);
    ASSERT_TRUE(frontend) << err;
    game.program.graphics = frontend->graphics();
    game.runtime->setScreenSize(kW, kH);
    game.runtime->setRendering(true);
  }
  void TearDown() override { game.runtime.reset(); }

  ShippedGame game;
  std::unique_ptr<Frontend> frontend;
};

TEST_F(ContextLoss, ALevelLooksTheSameAfterItsContextIsReplaced) {
  // A trailer level at the default quality: truck, trailer, props, shadows, the three camera
  // effects and the in-level controls.
  ASSERT_TRUE(game.load("level_4"));
  game.frames(90);  // settled on its wheels
  const Shot before = shoot(*game.program.graphics);
  game.frame();
  const Shot next = shoot(*game.program.graphics);

  // The pictures on screen gave up their CPU pixels once uploaded: coming back reads the files.
  const OverlayImage* handbrake = game.runtime->scene()->find("UI/Controls/Handbrake")->get<OverlayImage>();
  ASSERT_TRUE(handbrake && handbrake->picture);
  EXPECT_FALSE(handbrake->picture->hasPixels());

  std::string err;
  ASSERT_TRUE(frontend->recreateGraphicsContext(&err)) << err;
  game.frame();
  const Shot after = shoot(*game.program.graphics);
  // One frame of a settled level changes next to nothing; the new context must not change more.
  const double settled = differing(before, next, 8);
  EXPECT_LT(differing(next, after, 8), settled + 0.01) << "frame to frame " << settled;
  EXPECT_LT(differing(next, after, 8), 0.02);
  for (const std::string& line : game.log.captured()) EXPECT_EQ(line.find("GL error"), std::string::npos) << line;

  // And again: a context lost twice comes back twice.
  ASSERT_TRUE(frontend->recreateGraphicsContext(&err)) << err;
  game.frame();
  EXPECT_LT(differing(next, shoot(*game.program.graphics), 8), 0.02);
}

// The same level with its real renderer, for what it keeps of its pictures.
class LevelPictures : public ContextLoss {};

// A level holds decoded only what it draws: a second in, the pictures it has not drawn (the
// steering buttons of a player on the wheel) are put away, and shown later they are read again
// and drawn.
TEST_F(LevelPictures, ALevelPutsAwayThePicturesItHasNotDrawnAfterItsFirstSecond) {
  ASSERT_TRUE(game.load("level_1"));
  Scene& scene = *game.runtime->scene();
  const OverlayImage* left = scene.find("UI/Controls/SteerButtons/Left")->get<OverlayImage>();
  const OverlayImage* handbrake = scene.find("UI/Controls/Handbrake")->get<OverlayImage>();
  ASSERT_TRUE(left && left->picture && handbrake && handbrake->picture);
  const PictureRef steer = left->picture;
  game.frames(30);
  EXPECT_TRUE(steer->hasPixels() || steer->decoding.valid()) << "decoded ahead with the scene";
  EXPECT_FALSE(steer->shelved);
  game.frames(40);
  EXPECT_TRUE(steer->shelved);
  EXPECT_FALSE(steer->hasPixels());
  EXPECT_FALSE(steer->decoding.valid());
  EXPECT_TRUE(handbrake->picture->drawn);
  EXPECT_FALSE(handbrake->picture->shelved);

  game.memoryPrefs.setString("steering", "buttons");
  game.frames(2);
  ASSERT_TRUE(scene.find("UI/Controls/SteerButtons")->shown());
  EXPECT_TRUE(steer->drawn);
  EXPECT_FALSE(steer->shelved);
  EXPECT_FALSE(steer->hasPixels()) << "on the GPU, its CPU copy freed again";
  for (const std::string& line : game.log.captured()) EXPECT_EQ(line.find("picture"), std::string::npos) << line;
}

TEST_F(ContextLoss, NothingIsDrawnWhileTheObjectsAreGone) {
  ASSERT_TRUE(game.load("level_1"));
  game.frames(10);
  Graphics& g = *game.program.graphics;
  g.releaseGpuObjects(true);
  game.frames(3);  // the loop goes on (physics, timers) but nothing touches GL
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  EXPECT_FALSE(g.readPixels(px, w, h)) << "no frame without a context";
  std::string err;
  ASSERT_TRUE(g.restoreGpuObjects(&err)) << err;
  game.frame();
  EXPECT_TRUE(g.readPixels(px, w, h));
  EXPECT_EQ(w, kW);
  for (const std::string& line : game.log.captured()) EXPECT_EQ(line.find("GL error"), std::string::npos) << line;
}

}  // namespace
}  // namespace zb::test
