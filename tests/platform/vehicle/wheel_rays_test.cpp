// The wheels' rays answered from the broadphase leaves gathered round them hit exactly what rays
// that walk Bullet's whole tree hit: the same thing, point, normal and ground, in a yard with
// ground pads lying level with the ground (ties), a kerb, round obstacles, a trigger, and a crate
// and the truck moving between the looks.
#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/bullet_world.h"
#include "platform/vehicle/bullet_wheel_collision.h"
#include "tests/platform/vehicle/vehicle_fixture.h"

namespace zb::test {
namespace {

struct Ray {
  Vec3 from, to;
};

struct Answer {
  bool hit = false;
  WheelHit at;
};

std::vector<Answer> cast(BulletWheelCollision& tester, const std::vector<Ray>& rays) {
  std::vector<Answer> out(rays.size());
  for (size_t i = 0; i < rays.size(); ++i) out[i].hit = tester.castRay(rays[i].from, rays[i].to, &out[i].at);
  return out;
}

const char* kYard = R"(
[[object]]
name = "PadA"
position = [1, -0.05, 8]
scale = [4, 0.1, 4]
[[object.component]]
type = "BoxCollider"
[[object.component]]
type = "GroundSurface"
kind = "grass"

[[object]]
name = "PadB"
position = [2.5, -0.05, 9.5]
scale = [4, 0.1, 4]
[[object.component]]
type = "BoxCollider"
[[object.component]]
type = "GroundSurface"
kind = "sand"

[[object]]
name = "Kerb"
position = [3, 0.15, 4]
scale = [0.4, 0.3, 6]
[[object.component]]
type = "BoxCollider"

[[object]]
name = "Barrel"
position = [-3, 0.5, 6]
[[object.component]]
type = "CylinderCollider"

[[object]]
name = "Ball"
position = [-2, 0.4, 11]
[[object.component]]
type = "SphereCollider"
radius = 0.4

[[object]]
name = "Zone"
position = [0, 1, 13]
scale = [3, 2, 3]
[[object.component]]
type = "BoxCollider"
isTrigger = true

[[object]]
name = "Crate"
position = [-1, 2.5, 8]
[[object.component]]
type = "Rigidbody"
mass = 40
[[object.component]]
type = "BoxCollider"
)";

TEST(WheelRays, GatheredLeavesAnswerExactlyAsTheWholeTree) {
  VehicleWorld w;
  WorldOptions o;
  o.extra = kYard;
  ASSERT_TRUE(w.load(o));
  w.driver().next.throttleInput = 0.5f;
  w.driver().next.steerInput = 0.2f;
  btDiscreteDynamicsWorld* world = bulletWorld(*w.game.runtime->scene());
  ASSERT_NE(world, nullptr);
  btRigidBody* self = bulletBody(w.rigidbody());
  int hits = 0;
  for (int look = 0; look < 10; ++look) {
    w.seconds(0.3f);  // the truck rolls on, the crate falls and settles
    const Vec3 c = w.position();
    std::vector<Ray> rays;
    for (float dx = -5; dx <= 5; dx += 0.37f)
      for (float dz = -3; dz <= 14; dz += 0.41f) {
        const float x = c.x + dx, z = dz;
        rays.push_back({{x, 1.2f, z}, {x, -0.3f, z}});           // down, as under a wheel
        rays.push_back({{x, 0.15f, z}, {x + 0.6f, 0.15f, z}});   // across, as a kerb look
        rays.push_back({{x, 0.6f, z}, {x, 0.6f, z + 0.5f}});     // ahead, at a wheel's centre
      }
    std::vector<Answer> gathered;
    {
      BulletWheelCollision near(*world, self);
      gathered = cast(near, rays);
    }  // lets the leaves go
    BulletWheelCollision walked(*world, self, nullptr, false);
    const std::vector<Answer> whole = cast(walked, rays);
    for (size_t i = 0; i < rays.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "look " << look << ", ray " << i);
      ASSERT_EQ(gathered[i].hit, whole[i].hit);
      if (!whole[i].hit) continue;
      ++hits;
      const WheelHit &a = gathered[i].at, &b = whole[i].at;
      EXPECT_EQ(a.fraction, b.fraction);
      EXPECT_EQ(a.point.x, b.point.x);
      EXPECT_EQ(a.point.y, b.point.y);
      EXPECT_EQ(a.point.z, b.point.z);
      EXPECT_EQ(a.normal.x, b.normal.x);
      EXPECT_EQ(a.normal.y, b.normal.y);
      EXPECT_EQ(a.normal.z, b.normal.z);
      EXPECT_EQ(a.groundVelocity.x, b.groundVelocity.x);
      EXPECT_EQ(a.groundVelocity.z, b.groundVelocity.z);
      EXPECT_EQ(a.surface.grip, b.surface.grip) << "the same ground where pads lie level with it";
      EXPECT_EQ(a.surface.rollingFriction, b.surface.rollingFriction);
    }
  }
  EXPECT_GT(hits, 5000) << "the yard was there to be hit";
}

}  // namespace
}  // namespace zb::test
