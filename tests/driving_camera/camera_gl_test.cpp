// The effect shaders on the real renderer (software GL, and GLES 3.0 in the "gles." run): every
// variant compiles, and each effect changes the pixels the way it should.
#include <gtest/gtest.h>

#include "driving/camera/ColorCorrectionEffect.h"
#include "driving/camera/GlowEffect.h"
#include "driving/camera/MotionBlurEdge.h"
#include "driving/camera/camera_components.h"
#include "platform/render/render_components.h"
#include "platform/runtime/object.h"
#include "platform/window/frontend.h"
#include "tests/support/test_program.h"

namespace zb::test {
namespace {

constexpr int kW = 160, kH = 120;

struct Pixel {
  int r, g, b;
};

class CameraEffectsGl : public ::testing::Test {
 protected:
  void SetUp() override {
    glLog.capture(true);
    FrontendOptions o;
    o.width = kW;
    o.height = kH;
    o.graphics = true;
    o.assetDir = ZB_TEST_ASSET_DIR;
    std::string err;
    frontend = makeHeadlessFrontend(o, glLog, &err);
    ASSERT_TRUE(frontend) << err;
    registerCameraComponents(g.registry);
    g.program.graphics = frontend->graphics();
    g.runtime->setRendering(true);
    g.runtime->setScreenSize(kW, kH);
  }

  // A camera at the origin looking down +z at a white box (or at the sky only), with the given
  // effect components.
  void load(const std::string& effects, Color clear = {0, 0, 0, 1}, bool box = true) {
    std::string boxText = "[[object]]\nname = \"Box\"\nposition = [0, 0, 5]\n[[object.component]]\n"
                          "type = \"MeshRenderer\"\nunlit = true\ncastShadows = false\n";
    g.writeScene("view", (box ? boxText : "") + "[[object]]\nname = \"Camera\"\n[[object.component]]\ntype = \"Camera\"\n"
                         "clearColor = [" + std::to_string(clear.r) + ", " + std::to_string(clear.g) + ", " +
                             std::to_string(clear.b) + ", 1]\n" + effects);
    ASSERT_TRUE(g.load("view"));
    cam = g.runtime->scene()->find("Camera");
  }

  void frame() {
    g.frame();
    int w = 0, h = 0;
    ASSERT_TRUE(g.program.graphics->readPixels(pixels, w, h));
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
  }
  // (x, y) from the top-left.
  Pixel at(int x, int y) const {
    const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4;
    return {p[0], p[1], p[2]};
  }
  ::testing::AssertionResult noShaderFailed() const {
    for (const std::string& l : glLog.captured())
      if (l.find("unavailable") != std::string::npos || l.find("switched off") != std::string::npos)
        return ::testing::AssertionFailure() << l;
    for (const std::string& l : g.log.captured())
      if (l.find("switched off") != std::string::npos) return ::testing::AssertionFailure() << l;
    return ::testing::AssertionSuccess();
  }

  Log glLog;
  std::unique_ptr<Frontend> frontend;  // outlives the game, whose effects hold GL images
  TestGame g;
  SceneObject* cam = nullptr;
  std::vector<uint8_t> pixels;
};

TEST_F(CameraEffectsGl, EveryShaderVariantCompiles) {
  Graphics& gr = *g.program.graphics;
  auto src = gr.createRenderImage(kW, kH, false), dst = gr.createRenderImage(kW, kH, false);
  struct Variant {
    const char* shader;
    const char* keyword;
  } variants[] = {{"motion_blur_edge", nullptr}, {"motion_blur_edge", "MOTIONBLUREDGE_NORMAL"},
                  {"motion_blur_edge", "MOTIONBLUREDGE_DEBUG"}, {"glow", nullptr}, {"glow", "GLOW_BRIGHT"},
                  {"glow", "GLOW_BLUR"}, {"color_correction", nullptr},
                  {"color_correction", "COLORCORRECTION_GAMMA"}};
  for (const Variant& v : variants) {
    auto m = gr.createMaterial(v.shader);
    ASSERT_TRUE(m) << v.shader;
    if (v.keyword) m->enableKeyword(v.keyword);
    gr.blit(src.get(), dst.get(), m.get());
  }
  EXPECT_TRUE(noShaderFailed());
}

TEST_F(CameraEffectsGl, ColourCorrectionTakesTheColourOut) {
  load("", {0.8f, 0.2f, 0.2f, 1});
  frame();
  Pixel plain = at(5, 5);
  EXPECT_GT(plain.r - plain.g, 100) << "the red sky as rendered";
  load("[[object.component]]\ntype = \"ColorCorrectionEffect\"\nshader = \"color_correction\"\nsaturation = 0\n",
       {0.8f, 0.2f, 0.2f, 1});
  frame();
  Pixel grey = at(5, 5);
  EXPECT_NEAR(grey.r, grey.g, 2);
  EXPECT_NEAR(grey.g, grey.b, 2);
  EXPECT_GT(grey.r, 60) << "grey, not black";
  EXPECT_TRUE(noShaderFailed());
}

TEST_F(CameraEffectsGl, GlowBleedsLightAroundTheBrightBox) {
  load("");
  frame();
  ASSERT_GT(at(80, 60).r, 250) << "the box is in the middle";
  // Find the box's right edge on the middle row, then look a few pixels beyond it.
  int edge = 80;
  while (edge < kW - 1 && at(edge + 1, 60).r > 128) ++edge;
  const int beside = edge + 4;
  ASSERT_LT(beside, kW);
  const int darkBefore = at(beside, 60).r;
  EXPECT_LT(darkBefore, 10);
  load("[[object.component]]\ntype = \"GlowEffect\"\nshader = \"glow\"\nthreshold = 0.5\nintensity = 1\n");
  frame();
  EXPECT_GT(at(beside, 60).r, darkBefore + 20) << "light spills past the edge";
  EXPECT_LT(at(2, 2).r, 10) << "far away the sky stays dark";
  EXPECT_GT(at(80, 60).r, 250);
  EXPECT_TRUE(noShaderFailed());
}

TEST_F(CameraEffectsGl, MotionBlurKeepsTheOldFrameAtTheEdgesAtSpeed) {
  const std::string blur = "[[object.component]]\ntype = \"MotionBlurEdge\"\nshader = \"motion_blur_edge\"\n";
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "debug view" : "blur");
    load(blur + (debug ? "debugView = true\n" : ""), {0, 0, 0, 1}, false);
    Camera* camera = cam->get<Camera>();
    // Racing along the view at 100 u/s: full speed for the blur.
    for (int i = 1; i <= 6; ++i) {
      cam->setLocalPosition({0, 0, -100.f + 100.f * static_cast<float>(i) / 60});
      frame();
    }
    ASSERT_GT(cam->get<MotionBlurEdge>()->speedFactor, 0.99f);
    camera->clearColor = {1, 1, 1, 1};  // the sky turns white in one frame
    cam->setLocalPosition({0, 0, -100.f + 100.f * 7 / 60});
    frame();
    Pixel corner = at(1, 1), middle = at(80, 60);
    if (!debug) {
      EXPECT_NEAR(middle.r, 255, 3) << "the middle shows the new frame";
      EXPECT_NEAR(corner.r, 51, 6) << "the corner keeps 80 % of the old, black frame";
    } else {
      EXPECT_GT(corner.r, middle.r + 60) << "the ramp shows in red, strongest at the edge";
      EXPECT_GT(corner.g, middle.g + 60) << "and the blur weight in green";
    }
  }
  EXPECT_TRUE(noShaderFailed());
}

TEST_F(CameraEffectsGl, AfterARestTheBlurStartsFromTheLastFrame) {
  // At rest the history is a copy of the frame, made as late as the chain allows; with effects
  // after the blur the copy waits until the next effect draws over the frame it copies.
  const std::string plainGrade = "[[object.component]]\ntype = \"ColorCorrectionEffect\"\nshader = \"color_correction\"\n";
  for (int after = 0; after <= 2; ++after) {
    SCOPED_TRACE(std::to_string(after) + " effects after the blur");
    std::string effects = "[[object.component]]\ntype = \"MotionBlurEdge\"\nshader = \"motion_blur_edge\"\n";
    for (int i = 0; i < after; ++i) effects += plainGrade;
    load(effects, {0.1f, 0.1f, 0.1f, 1}, false);
    // The sky brightens frame by frame: a history left a frame behind would show.
    for (float grey : {0.2f, 0.3f, 0.4f}) {
      cam->get<Camera>()->clearColor = {grey, grey, grey, 1};
      frame();
    }
    ASSERT_EQ(cam->get<MotionBlurEdge>()->speedFactor, 0.f);
    cam->get<Camera>()->clearColor = {1, 1, 1, 1};
    cam->setLocalPosition({0, 0, 100.f / 60});  // 100 u/s along the view in one frame
    frame();
    ASSERT_GT(cam->get<MotionBlurEdge>()->speedFactor, 0.99f);
    EXPECT_NEAR(at(80, 60).r, 255, 3) << "the middle shows the new frame";
    EXPECT_NEAR(at(1, 1).r, 0.2 * 255 + 0.8 * 102, 6) << "the corner keeps 80 % of the last frame at rest";
  }
  EXPECT_TRUE(noShaderFailed());
}

}  // namespace
}  // namespace zb::test
