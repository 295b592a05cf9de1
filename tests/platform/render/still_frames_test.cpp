// A still screen is drawn once; anything that changes, moves or draws through effects is drawn
// every frame, and a window is redrawn now and then whatever it shows.
#include <gtest/gtest.h>

#include <memory>

#include "platform/render/still_frames.h"

namespace zb {
namespace {

// Counts what reaches the renderer.
class CountingGraphics : public Graphics {
 public:
  int begins = 0, scenes = 0, overlays = 0, guis = 0, blits = 0, ends = 0;
  void beginFrame(int, int) override { ++begins; }
  void renderScene(const RenderScene&, RenderImage*) override { ++scenes; }
  std::unique_ptr<RenderImage> createRenderImage(int, int, bool) override { return nullptr; }
  std::unique_ptr<Material> createMaterial(const std::string& s) override { return std::make_unique<Material>(s); }
  bool supportsImageEffects() const override { return true; }
  void blit(RenderImage*, RenderImage*, Material*) override { ++blits; }
  void setGlobalVector(const std::string&, Vec4) override {}
  void drawOverlay(const std::vector<OverlayDraw>&) override { ++overlays; }
  void drawGui(const std::vector<GuiDraw>&) override { ++guis; }
  float textWidth(const std::string&, int) override { return 0; }
  void endFrame() override { ++ends; }
  bool frameProvisional() const override { return provisional; }
  bool provisional = false;
  bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
  RenderImage* screenImage() override { return screen; }
  RenderImage* screen = nullptr;
};

struct Image : RenderImage {
  int width() const override { return 1280; }
  int height() const override { return 720; }
};

struct Screen {
  CountingGraphics gl;
  Image effectImage;
  StillFrames still{&gl, 10};
  RenderScene scene;
  std::vector<OverlayDraw> overlay = std::vector<OverlayDraw>(1);
  std::vector<GuiDraw> gui = std::vector<GuiDraw>(1);
  bool effects = false;
  // One frame as the passes draw it; true when it was drawn.
  bool frame() {
    still.beginFrame(1280, 720);
    if (effects) {
      still.renderScene(scene, &effectImage);  // the camera's picture, for its effects
      still.blit(&effectImage, nullptr, nullptr);
    } else {
      still.renderScene(scene, nullptr);
    }
    still.drawOverlay(overlay);
    still.drawGui(gui);
    still.endFrame();
    return still.frameDrawn();
  }
};

TEST(StillFrames, AStillScreenIsDrawnOnceAndAChangeAtOnce) {
  Screen s;
  EXPECT_TRUE(s.frame()) << "the first frame";
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(s.frame()) << i;
  EXPECT_EQ(s.gl.ends, 1);
  EXPECT_EQ(s.gl.overlays, 1) << "held drawings of a skipped frame never reach the renderer";
  s.overlay[0].rect.x = 5;  // something moves
  EXPECT_TRUE(s.frame());
  EXPECT_EQ(s.gl.begins, 2);
  EXPECT_EQ(s.gl.scenes, 2);
  EXPECT_EQ(s.gl.overlays, 2);
  EXPECT_EQ(s.gl.guis, 2);
  EXPECT_FALSE(s.frame());
  s.still.drawNextFrame();  // a screenshot is due
  EXPECT_TRUE(s.frame());
  EXPECT_FALSE(s.frame());
}

TEST(StillFrames, FramesWithEffectsAreDrawnEveryTime) {
  Screen s;
  s.effects = true;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(s.frame()) << i;
  EXPECT_EQ(s.gl.ends, 5);
  EXPECT_EQ(s.gl.blits, 5);
  // Back to a still screen: its first frame is drawn, as the last one on screen was in motion.
  s.effects = false;
  EXPECT_TRUE(s.frame());
  EXPECT_FALSE(s.frame());
}

TEST(StillFrames, TheLastEffectDrawsIntoTheRenderersScreenOfThisFrame) {
  Screen s;
  Image window;
  s.gl.screen = &window;
  s.still.beginFrame(1280, 720);
  EXPECT_EQ(s.still.screenImage(), &window) << "the renderer's own, not a copy's target";
  EXPECT_EQ(s.gl.begins, 1) << "the frame has begun on the renderer before anything draws into its screen";
  s.still.blit(&s.effectImage, &window, nullptr);
  s.still.endFrame();
  EXPECT_TRUE(s.still.frameDrawn());
}

TEST(StillFrames, AWindowIsRedrawnEveryKeepAliveFrames) {
  Screen s;
  int drawn = 0;
  for (int i = 0; i < 30; ++i) drawn += s.frame() ? 1 : 0;
  EXPECT_EQ(drawn, 3) << "the first and one in every 10";
}

// A frame that drew a picture not yet as it will be (still going up, or read again meanwhile) is
// followed by a drawn one, though nothing in the drawings changed, until the picture is whole.
TEST(StillFrames, AProvisionalFrameIsFollowedByADrawnOne) {
  Screen s;
  s.gl.provisional = true;
  EXPECT_TRUE(s.frame());
  EXPECT_TRUE(s.frame()) << "the picture may be whole now";
  s.gl.provisional = false;
  EXPECT_TRUE(s.frame()) << "the last provisional frame asked for this one";
  EXPECT_FALSE(s.frame());
  EXPECT_FALSE(s.frame());
}

}  // namespace
}  // namespace zb
