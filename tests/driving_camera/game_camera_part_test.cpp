// The shipped camera part as the levels include it: its wiring to the truck, the camera button
// and its effects, and the effects running after the camera at the default quality.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "driving/camera/CameraRig.h"
#include "driving/camera/CameraSwitch.h"
#include "driving/camera/ColorCorrectionEffect.h"
#include "driving/camera/EffectController.h"
#include "driving/camera/GlowEffect.h"
#include "driving/camera/MotionBlurEdge.h"
#include "driving/camera/camera_components.h"
#include "settings/settings_components.h"
#include "platform/render/render_components.h"
#include "platform/runtime/object.h"
#include "tests/driving_camera/effect_graphics.h"
#include "tests/support/test_program.h"

namespace zb::test {
namespace {

std::string shipped(const std::string& relative) {
  std::ifstream f(std::filesystem::path(ZB_TEST_ASSET_DIR) / relative, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

TEST(GameCameraPart, WiresTheCameraToTheTruckTheButtonAndItsEffects) {
  EffectGraphics gfx;
  TestGame g;
  registerCameraComponents(g.registry);
  registerSettingsComponents(g.registry);  // the part also carries the quality picker
  g.program.graphics = &gfx;
  g.scenes.write("parts/game_camera.toml", shipped("scenes/parts/game_camera.toml"));
  g.writeScene("level", R"(
[[object]]
name = "Truck"
[[object]]
name = "Body"
parent = "Truck"
position = [0, 1.1, 0]
[[object]]
name = "UI"
[[object]]
name = "CameraButton"
parent = "UI"
[[object.component]]
type = "OverlayImage"
[[object]]
include = "parts/game_camera"
name = "Main Camera"
)");
  ASSERT_TRUE(g.load("level"));
  Scene& s = *g.runtime->scene();
  SceneObject* cam = s.find("Main Camera/Camera");
  ASSERT_TRUE(cam && cam->get<Camera>());
  auto* rig = cam->get<CameraRig>();
  auto* sw = cam->get<CameraSwitch>();
  auto* ctl = cam->get<EffectController>();
  ASSERT_TRUE(rig && sw && ctl);
  EXPECT_EQ(rig->target, s.find("Truck/Body"));
  EXPECT_EQ(sw->button, s.find("UI/CameraButton"));
  EXPECT_EQ(ctl->motionBlur, cam->get<MotionBlurEdge>());
  EXPECT_EQ(ctl->glowEffect, cam->get<GlowEffect>());
  EXPECT_EQ(ctl->colorCorrection, cam->get<ColorCorrectionEffect>());
  EXPECT_EQ(ctl->generate2dReflection, nullptr);
  for (ImageEffect* e : {static_cast<ImageEffect*>(ctl->motionBlur), static_cast<ImageEffect*>(ctl->glowEffect),
                         static_cast<ImageEffect*>(ctl->colorCorrection)})
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ZB_TEST_ASSET_DIR) / "shaders" / (e->shader + ".frag")))
        << e->typeName() << " names a shader that ships";

  g.frames(2);
  EXPECT_EQ(g.log.captured().size(), 1u) << "only the scene line: no effect switched itself off";
  EXPECT_LT(cam->worldPosition().z, 0) << "behind the truck";
  // Blur (3 blits on its first render), glow (4) and colour correction (1), then 2 + 4 + 1.
  gfx.blits.clear();
  g.frame();
  EXPECT_EQ(gfx.blits.size(), 7u);
}

}  // namespace
}  // namespace zb::test
