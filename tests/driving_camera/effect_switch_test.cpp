// The image-effect base and EffectController: effects off at start where the device cannot run
// them, on above quality 2 and off at 2 and below, every frame, their buffers freed when off.
#include <gtest/gtest.h>

#include "driving/camera/ColorCorrectionEffect.h"
#include "driving/camera/EffectController.h"
#include "driving/camera/GlowEffect.h"
#include "driving/camera/MotionBlurEdge.h"
#include "driving/camera/camera_components.h"
#include "platform/render/view_scale.h"
#include "platform/runtime/object.h"
#include "tests/driving_camera/effect_graphics.h"
#include "tests/support/test_program.h"

namespace zb::test {
namespace {

// A camera with the three effects and the controller linking them.
constexpr const char* kCamera = R"(
[[object]]
name = "Camera"
[[object.component]]
type = "Camera"
[[object.component]]
type = "MotionBlurEdge"
shader = "motion_blur_edge"
[[object.component]]
type = "GlowEffect"
shader = "glow"
[[object.component]]
type = "ColorCorrectionEffect"
shader = "color_correction"
[[object.component]]
type = "EffectController"
motionBlur = "Camera"
glowEffect = "Camera"
colorCorrection = "Camera"
)";

// Loads a camera scene into a test game that draws through the recording graphics, then keeps raw
// pointers to the components found there. The pointers belong to the loaded scene, so each load()
// sets them afresh.
class EffectSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Types have to be registered before load(), since the scene text names its components by
    // type.
    registerCameraComponents(g.registry);
    g.program.graphics = &gfx;
  }
  bool load(const std::string& text = kCamera) {
    g.writeScene("cam", text);
    if (!g.load("cam")) return false;
    // The result is used unchecked, so any text passed in must hold an object named "Camera".
    SceneObject* cam = g.runtime->scene()->find("Camera");
    blur = cam->get<MotionBlurEdge>();
    glow = cam->get<GlowEffect>();
    grade = cam->get<ColorCorrectionEffect>();
    controller = cam->get<EffectController>();
    return true;
  }
  std::vector<ImageEffect*> effects() const { return {blur, glow, grade}; }

  // Declared before the game so that it is destroyed after it: the program keeps a raw pointer to
  // these graphics.
  EffectGraphics gfx;
  TestGame g;
  MotionBlurEdge* blur = nullptr;
  GlowEffect* glow = nullptr;
  ColorCorrectionEffect* grade = nullptr;
  EffectController* controller = nullptr;
};

// The scene gives each link only the object name "Camera", so the link has to pick the component
// of its own type there. The reflection link is not named in the scene and stays null.
TEST_F(EffectSwitch, TheControllerLinksTheEffectsOnItsObject) {
  ASSERT_TRUE(load());
  EXPECT_EQ(controller->motionBlur, blur);
  EXPECT_EQ(controller->glowEffect, glow);
  EXPECT_EQ(controller->colorCorrection, grade);
  EXPECT_EQ(controller->generate2dReflection, nullptr) << "no level has water or glass";
}

TEST_F(EffectSwitch, QualityAboveTwoSwitchesTheEffectsOn) {
  ASSERT_TRUE(load());
  for (int quality : {0, 1, 2, 3, 4, 5}) {
    g.program.quality = quality;
    // One frame per step, so the switch must take effect within that frame: quality 2 still
    // expects off, quality 3 expects on.
    g.frame();
    for (ImageEffect* e : effects()) EXPECT_EQ(e->enabled(), quality > 2) << e->typeName() << " at quality " << quality;
  }
}

TEST_F(EffectSwitch, AChangeOfQualityShowsOnTheNextFrame) {
  ASSERT_TRUE(load());
  g.program.quality = 4;
  g.frame();
  ASSERT_TRUE(blur->accumTexture) << "on and rendered";
  // Other images may be alive too, so only the difference counts: the later drop must be exactly
  // 3, one history plus two glow images.
  const int liveOn = gfx.liveImages();
  g.program.quality = 1;
  g.frame();
  for (ImageEffect* e : effects()) {
    EXPECT_FALSE(e->enabled()) << e->typeName();
    EXPECT_EQ(e->material(), nullptr) << e->typeName() << " frees its material when switched off";
  }
  EXPECT_EQ(blur->accumTexture, nullptr) << "and the blur its history";
  EXPECT_EQ(gfx.liveImages(), liveOn - 3) << "the history and the glow's two small images";
  // Drops the blits recorded so far, so the check sees only a frame that began with the effects
  // already off.
  gfx.blits.clear();
  g.frame();
  EXPECT_TRUE(gfx.blits.empty()) << "nothing runs after the camera while the effects are off";
  g.program.quality = 3;
  g.frame();
  for (ImageEffect* e : effects()) EXPECT_TRUE(e->enabled() && e->material()) << e->typeName();
  EXPECT_TRUE(blur->accumTexture) << "a new history on the first render after switching on";
}

// The controller stands alone here, with no camera or effects. Two frames on each side of the
// threshold take it through switching off and on with null links.
TEST_F(EffectSwitch, EmptyLinksAreLeftAlone) {
  ASSERT_TRUE(load(R"(
[[object]]
name = "Camera"
[[object.component]]
type = "EffectController"
)"));
  g.program.quality = 0;
  g.frames(2);
  g.program.quality = 5;
  g.frames(2);
  EXPECT_EQ(g.runtime->componentErrors(), 0u);
}

TEST_F(EffectSwitch, EffectsSwitchThemselvesOffAtStartWhereTheyCannotRun) {
  struct Case {
    const char* what;
    bool imageEffects;
    std::set<std::string> missing;
    const char* blurShader;
    bool blurRuns, glowRuns;
  } cases[] = {
      {"a device that runs them", true, {}, "motion_blur_edge", true, true},
      {"a device without image effects", false, {}, "motion_blur_edge", false, false},
      {"the blur's shader does not load", true, {"motion_blur_edge"}, "motion_blur_edge", false, true},
      {"no shader set for the blur", true, {}, "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The device's abilities must be set before load(), because the effects test them when they
    // start.
    gfx.imageEffects = c.imageEffects;
    gfx.missingShaders = c.missing;
    // The log outlives each case, so an old "switched off" line would otherwise satisfy the check
    // of a later one.
    g.log.clearCaptured();
    std::string text = kCamera;
    // 27 is the length of the text searched for, quotes included. It must match the line in
    // kCamera exactly: if find() fails, replace() throws.
    text.replace(text.find("shader = \"motion_blur_edge\""), 27, std::string("shader = \"") + c.blurShader + "\"");
    ASSERT_TRUE(load(text));
    g.program.quality = 5;  // the controller would switch them on
    // Several frames at quality 5 give the controller repeated chances to turn an unsupported
    // effect back on, which it must not do.
    g.frames(3);
    EXPECT_EQ(blur->supported(), c.blurRuns);
    EXPECT_EQ(blur->enabled(), c.blurRuns);
    EXPECT_EQ(blur->accumTexture != nullptr, c.blurRuns) << "an effect that cannot run never renders";
    EXPECT_EQ(glow->enabled(), c.glowRuns);
    EXPECT_EQ(g.log.contains("MotionBlurEdge on Camera switched off"), !c.blurRuns);
  }
}

TEST_F(EffectSwitch, OnALargeScreenTheViewAndItsEffectsRunAtTheCappedSizeAndAreScaledOntoTheScreen) {
  ASSERT_TRUE(load());
  g.runtime->setRendering(true);  // as in a window: every frame draws its view
  struct Case {
    int w, h, quality;
  } cases[] = {{1280, 720, 0}, {2400, 1080, 0}, {1280, 720, 3}, {2400, 1080, 3}, {2732, 2048, 4}, {2400, 1080, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " quality " + std::to_string(c.quality));
    g.program.quality = c.quality;
    g.runtime->setScreenSize(c.w, c.h);
    // This frame settles the new quality and size, and its draws are then discarded. Only the
    // second frame is measured.
    g.frame();  // the controller switches the effects for this quality
    gfx.scenes.clear();
    gfx.blits.clear();
    g.frame();
    // The expected size comes from the same function for every case, so the test holds whatever
    // cap it applies.
    const ViewSize view = viewImageSize(c.w, c.h, c.quality);
    const bool full = view.width == c.w && view.height == c.h;
    ASSERT_EQ(gfx.scenes.size(), 1u);
    // At quality 0 to 2 only a reduced view needs an image to scale up from. From quality 3 on the
    // effects need one as their source, even when the view is full size.
    if (c.quality <= 2 && full) {
      EXPECT_TRUE(gfx.scenes[0].toScreen) << "without effects a full-size view goes straight to the screen";
      EXPECT_TRUE(gfx.blits.empty());
      continue;
    }
    EXPECT_FALSE(gfx.scenes[0].toScreen);
    EXPECT_EQ(gfx.scenes[0].width, view.width);
    EXPECT_EQ(gfx.scenes[0].height, view.height);
    ASSERT_FALSE(gfx.blits.empty());
    // A null destination stands for the screen, and it must be the last blit, after any effects.
    EXPECT_EQ(gfx.blits.back().dst, nullptr) << "the view ends on the screen";
    if (c.quality > 2) {
      ASSERT_TRUE(blur->accumTexture);
      EXPECT_EQ(blur->accumTexture->width(), view.width) << "the blur's history is the view's size";
      EXPECT_EQ(blur->accumTexture->height(), view.height);
    }
  }
}

}  // namespace
}  // namespace zb::test
