// The shipped camera part as the levels include it: its wiring to the truck, the camera button
// and its effects, the effects running after the camera at the default quality, and the cab
// view looking out from the driver's seat over the dashboard.
#include <gtest/gtest.h>

#include <cmath>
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
#include "platform/render/gl_model_file.h"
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

constexpr const char* kTruckAndCamera = R"(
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
)";

TEST(GameCameraPart, WiresTheCameraToTheTruckTheButtonAndItsEffects) {
  EffectGraphics gfx;
  TestGame g;
  registerCameraComponents(g.registry);
  registerSettingsComponents(g.registry);  // the part also carries the quality picker
  g.program.graphics = &gfx;
  g.scenes.write("parts/game_camera.toml", shipped("scenes/parts/game_camera.toml"));
  g.writeScene("level", kTruckAndCamera);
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

// The truck's shipped models seen from the shipped cab view's eye: the driver sits inside the cab
// and its glass, so what of the outside lies in the picture turns away from the eye (culled, so
// the driver looks out through the shell and the glass) or lies behind the dashboard, while the
// dashboard, the wheel and the lit dials face the eye in the picture. The mirrors may show at
// the picture's sides, through the door glass, as a driver sees them.
TEST(GameCameraPart, TheCabViewLooksOutOverTheLitDashboard) {
  TestGame g;
  registerCameraComponents(g.registry);
  registerSettingsComponents(g.registry);
  g.scenes.write("parts/game_camera.toml", shipped("scenes/parts/game_camera.toml"));
  g.writeScene("level", kTruckAndCamera);
  ASSERT_TRUE(g.load("level"));
  SceneObject* body = g.runtime->scene()->find("Truck/Body");
  SceneObject* cam = g.runtime->scene()->find("Main Camera/Camera");
  auto* rig = cam->get<CameraRig>();
  rig->mode = CameraRig::Mode::cab;
  g.frame();
  Quat toTruck = body->worldRotation().conjugate() * cam->worldRotation();
  Vec3 f = toTruck.rotate({0, 0, 1}), u = toTruck.rotate({0, 1, 0}), r = toTruck.rotate({1, 0, 0});
  float t = std::tan(cam->get<Camera>()->fov * 0.5f * kDegToRad);
  float aspect = static_cast<float>(g.runtime->width()) / static_cast<float>(g.runtime->height());
  auto inPicture = [&](Vec3 p) {
    Vec3 d = p - rig->cabEye;
    float depth = dot(d, f);
    return depth > 0.1f && std::fabs(dot(d, u)) < depth * t && std::fabs(dot(d, r)) < depth * t * aspect;
  };
  auto model = [](const std::string& name) {
    ModelResult m = loadModelFile((std::filesystem::path(ZB_TEST_ASSET_DIR) / "models" / (name + ".model")).string(), name);
    EXPECT_TRUE(m.ok()) << m.error;
    return m;
  };
  // The dashboard, as its box: what lies behind it from the eye is hidden.
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (const auto& v : model("truck_dash").mesh.vertices) {
    lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
    hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
  }
  auto behindDash = [&](Vec3 p) {
    Vec3 d = p - rig->cabEye;
    float t0 = 0, t1 = 1;  // the part of the sight line inside the box, by slabs
    for (int k = 0; k < 3; ++k) {
      float o = k == 0 ? rig->cabEye.x : k == 1 ? rig->cabEye.y : rig->cabEye.z;
      float dk = k == 0 ? d.x : k == 1 ? d.y : d.z;
      float l = k == 0 ? lo.x : k == 1 ? lo.y : lo.z, h = k == 0 ? hi.x : k == 1 ? hi.y : hi.z;
      if (std::fabs(dk) < 1e-6f) {
        if (o < l || o > h) return false;
        continue;
      }
      float a = (l - o) / dk, b = (h - o) / dk;
      t0 = std::max(t0, std::min(a, b));
      t1 = std::min(t1, std::max(a, b));
    }
    return t0 < t1 && t0 < 0.999f;
  };
  // How many of a model's triangles turn towards the eye and reach into the picture unhidden.
  auto seen = [&](const std::string& name, bool hide) {
    ModelResult m = model(name);
    int inView = 0;
    const auto& v = m.mesh.vertices;
    const auto& ix = m.mesh.indices;
    for (size_t i = 0; i + 2 < ix.size(); i += 3) {
      Vec3 a = v[ix[i]].position, b = v[ix[i + 1]].position, c = v[ix[i + 2]].position;
      if (dot(cross(b - a, c - a), rig->cabEye - a) <= 0) continue;
      auto shows = [&](Vec3 p) { return inPicture(p) && !(hide && behindDash(p)); };
      if (shows(a) || shows(b) || shows(c)) ++inView;
    }
    return inView;
  };
  for (const char* name : {"truck_cab", "truck_cab_glass", "truck_cab_trim", "truck_grille", "truck_headlights",
                           "truck_bumper", "truck_chassis", "truck_fifth_wheel", "truck_tank", "truck_air_lines",
                           "truck_taillights"})
    EXPECT_EQ(seen(name, true), 0) << name << " stands in the driver's view";
  for (const char* name : {"truck_dash", "truck_cab_inside", "truck_dash_lights"})
    EXPECT_GT(seen(name, false), 0) << name << " out of sight";
}

}  // namespace
}  // namespace zb::test
