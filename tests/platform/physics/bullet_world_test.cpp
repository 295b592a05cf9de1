// The Bullet access for platform code: the world, stable bodies, and rays that skip triggers.
#include "platform/physics/bullet_world.h"

#include "platform/runtime/scene.h"
#include "tests/platform/physics/physics_fixture.h"

namespace zb::test {
namespace {

class BulletWorldTest : public PhysicsTest {
 protected:
  void SetUp() override {
    build([](Scene& s) {
      addGround(s);
      SceneObject* zone = addBox(s.root(), "Zone", {0, 1, 0}, {2, 2, 2}, false);
      zone->get<BoxCollider>()->isTrigger = true;
      SceneObject* cart = addObject(s.root(), "Cart", {0, 3, 0});
      cart->add<Rigidbody>()->isKinematic = true;
      addBox(*cart, "Left", {-0.6f, 0, 0}, {1, 1, 1}, false);
      addBox(*cart, "Right", {0.6f, 0, 0}, {1, 1, 1}, false);
    });
    world = bulletWorld(scene());
    ASSERT_NE(world, nullptr);
    cart = bulletBody(*find("Cart").get<Rigidbody>());
    ASSERT_NE(cart, nullptr);
  }
  btDiscreteDynamicsWorld* world = nullptr;
  btRigidBody* cart = nullptr;
};

TEST_F(BulletWorldTest, RaysSkipTriggersAndTheIgnoredBody) {
  SolidRayHit hit = raycastSolid(*world, {0.6f, 10, 0}, {0.6f, -10, 0});
  ASSERT_TRUE(hit.hit);
  EXPECT_EQ(hit.object, cart);
  EXPECT_EQ(hit.collider, find("Cart/Right").get<BoxCollider>()) << "the child that was hit";
  EXPECT_NEAR(hit.point.y(), 3.5f, 1e-3f);

  hit = raycastSolid(*world, {0.6f, 10, 0}, {0.6f, -10, 0}, cart);
  ASSERT_TRUE(hit.hit);
  EXPECT_EQ(hit.collider, find("Ground").get<BoxCollider>()) << "through the trigger to the ground";
  EXPECT_NEAR(hit.point.y(), 0, 1e-3f);
  EXPECT_NEAR(hit.normal.y(), 1, 1e-4f);
  EXPECT_NEAR(hit.fraction, 0.5f, 1e-4f);

  EXPECT_FALSE(raycastSolid(*world, {50, 10, 0}, {50, -10, 0}).hit);
}

TEST_F(BulletWorldTest, VehicleRaycasterStandsOnTheGroundNotOnTriggers) {
  SolidVehicleRaycaster caster(*world, cart);
  btVehicleRaycaster::btVehicleRaycasterResult r;
  void* ground = caster.castRay({0, 2.5f, 0}, {0, -0.5f, 0}, r);
  ASSERT_NE(ground, nullptr);
  EXPECT_NEAR(r.m_hitPointInWorld.y(), 0, 1e-3f);
  EXPECT_NEAR(r.m_distFraction, 2.5f / 3, 1e-4f);
  EXPECT_EQ(ground, raycastSolid(*world, {0, 2.5f, 0}, {0, -0.5f, 0}, cart).object);
}

TEST_F(BulletWorldTest, BodyStaysTheSameWhenItsCollidersChange) {
  EXPECT_NEAR(bulletCenterOfMass(*find("Cart").get<Rigidbody>()).x(), 0, 1e-5f);
  find("Cart/Left").setShown(false);
  steps(1);
  EXPECT_EQ(bulletBody(*find("Cart").get<Rigidbody>()), cart);
  EXPECT_NEAR(bulletCenterOfMass(*find("Cart").get<Rigidbody>()).x(), 0.6f, 1e-5f);
  EXPECT_EQ(raycastSolid(*world, {-0.6f, 10, 0}, {-0.6f, -10, 0}).collider, find("Ground").get<BoxCollider>());
}

// A fixed collider keeps its box while it stands; once it is widened, or shown again where it
// was hidden, rays and bodies meet it as it is now, and its box in the broadphase is the one
// Bullet works out for it.
TEST_F(BulletWorldTest, AFixedColliderThatStoodIsMetAsItIsNow) {
  SceneObject& post = *scene().root().addChild("Post");
  post.setLocalPosition({5, 0.5f, 0});
  post.add<BoxCollider>()->size = {1, 1, 1};
  steps(5);
  auto topAt = [&](float x) { return raycastSolid(*world, {x, 10, 0}, {x, -10, 0}, cart); };
  auto boxIsBullets = [&] {
    const btCollisionObject* o = topAt(5).object;
    if (!o || !o->getBroadphaseHandle()) return false;
    btVector3 lo, hi;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
    const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    return o->getBroadphaseHandle()->m_aabbMin == lo - margin && o->getBroadphaseHandle()->m_aabbMax == hi + margin;
  };
  ASSERT_EQ(topAt(5).collider, post.get<BoxCollider>());
  EXPECT_TRUE(boxIsBullets());
  EXPECT_EQ(topAt(6.5f).collider, find("Ground").get<BoxCollider>());

  post.get<BoxCollider>()->size = {4, 1, 1};  // now from x = 3 to 7
  steps(1);
  EXPECT_EQ(topAt(6.5f).collider, post.get<BoxCollider>()) << "widened";
  EXPECT_TRUE(boxIsBullets());

  post.setShown(false);
  steps(2);
  EXPECT_EQ(topAt(6.5f).collider, find("Ground").get<BoxCollider>()) << "hidden";
  post.setShown(true);
  steps(3);
  EXPECT_EQ(topAt(6.5f).collider, post.get<BoxCollider>()) << "shown again";
  EXPECT_TRUE(boxIsBullets());

  // A ball dropped on the part it grew by comes to rest on its top.
  SceneObject* ball = addSphere(scene().root(), "Ball", {6.5f, 3, 0}, 0.25f, true);
  steps(150);
  EXPECT_NEAR(ball->worldPosition().y, 1.25f, 0.05f);
}

}  // namespace
}  // namespace zb::test
