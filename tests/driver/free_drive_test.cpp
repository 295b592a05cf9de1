// Free drive as a player finds it: the gas held through the on-screen pedal drives the truck
// off across the lot, the camera follows it instead of standing where the scene began, and the
// camera button switches its views there too.
#include <gtest/gtest.h>

#include "driving/camera/CameraRig.h"
#include "platform/runtime/object.h"
#include "tests/scenario/shipped_game.h"

using namespace zb;
using namespace zb::test;

TEST(FreeDrive, TheCameraFollowsTheTruckAndItsButtonSwitchesTheView) {
  ShippedGame g;
  ASSERT_TRUE(g.load("free"));
  g.frames(10);
  Scene* s = g.runtime->scene();
  SceneObject* body = s->find("Truck/Body");
  SceneObject* cam = s->find("Main Camera/Camera");
  ASSERT_NE(body, nullptr);
  ASSERT_NE(cam, nullptr);
  Vec3 start = body->worldPosition();
  Vec2 gas = g.centreOf("UI/Controls/Gas");
  g.frame({fingerDown(2, gas.x, gas.y)});
  float farthest = 0;
  for (int i = 0; i < 60 * 8; ++i) {
    g.frame();
    if (i > 60) farthest = std::max(farthest, (cam->worldPosition() - body->worldPosition()).length());
  }
  g.frame({fingerUp(2, gas.x, gas.y)});
  EXPECT_GT((body->worldPosition() - start).length(), 20) << "the truck drove off";
  EXPECT_LT(farthest, 16) << "the camera stayed with it";

  auto* rig = cam->get<CameraRig>();
  ASSERT_NE(rig, nullptr);
  CameraRig::Mode before = rig->mode;
  g.tapImage("UI/CameraButton");
  g.frame();
  EXPECT_NE(rig->mode, before) << "the camera button works in free drive";
  EXPECT_TRUE(g.warnings().empty()) << g.warnings().front();
}
