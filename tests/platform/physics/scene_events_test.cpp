// The Bullet world follows the scene by what the runtime tells it: it searches the scene again
// only when a collider or Rigidbody joins, is switched, or is shown or hidden with its object, and
// otherwise keeps to the records it has, which still follow moves.
#include "platform/physics/bullet_physics_system.h"

#include "platform/overlay/overlay.h"
#include "platform/runtime/scene.h"
#include "tests/platform/physics/physics_fixture.h"

namespace zb::test {
namespace {

class SceneEventsTest : public PhysicsTest {
 protected:
  void SetUp() override {
    build([](Scene& s) {
      addGround(s);
      SceneObject* zone = addBox(s.root(), "Zone", {0, 1, 0}, {2, 2, 2}, false);
      zone->get<BoxCollider>()->isTrigger = true;
      zone->add<Recorder>();
      addBox(s.root(), "Crate", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, true);
      addObject(s.root(), "Label", {0, 0, 0})->add<OverlayText>();
    });
    world = dynamic_cast<BulletPhysicsSystem*>(scene().physics());
    ASSERT_NE(world, nullptr);
  }
  int stays() { return find("Zone").get<Recorder>()->count(PhysicsReport::TriggerStay, "Crate"); }
  BulletPhysicsSystem* world = nullptr;
};

TEST_F(SceneEventsTest, SearchesTheSceneOnlyWhenPhysicsChanged) {
  steps(10);
  EXPECT_EQ(world->scans(), 1u) << "once, at the start";
  EXPECT_GT(stays(), 0);

  // Nothing of physics: a label shown and hidden, a component added, the crate moved by code.
  find("Label").setShown(false);
  find("Label").add<OverlayText>();
  find("Label").setShown(true);
  find("Crate").setLocalPosition({5, 1, 5});
  steps(5);
  EXPECT_EQ(world->scans(), 1u);
  int before = stays();
  steps(5);
  EXPECT_EQ(stays(), before) << "the moved crate left the zone all the same";

  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a collider hidden", [&] { find("Zone").setShown(false); }},
      {"shown again", [&] { find("Zone").setShown(true); }},
      {"a Rigidbody switched off", [&] { find("Crate").get<Rigidbody>()->setEnabled(false); }},
      {"a collider added", [&] { addBox(scene().root(), "Wall", {4, 1, 0}, {1, 2, 1}, false); }},
      {"a collider added to an object", [&] { find("Label").add<SphereCollider>(); }},
  };
  size_t scans = world->scans();
  for (const Case& c : cases) {
    c.change();
    steps(1);
    EXPECT_EQ(world->scans(), ++scans) << c.what;
    steps(2);
    EXPECT_EQ(world->scans(), scans) << c.what << ": once";
  }
  EXPECT_EQ(world->colliderCount(), 5u) << "ground, zone, crate, wall and the label's sphere";
}

TEST_F(SceneEventsTest, AHiddenTriggerReportsNothingUntilShown) {
  steps(5);
  find("Zone").setShown(false);
  steps(1);
  int hidden = stays();
  steps(10);
  EXPECT_EQ(stays(), hidden);
  find("Zone").setShown(true);
  steps(10);
  EXPECT_GT(stays(), hidden);
}

// A menu holds no bodies or triggers: it gets no Bullet world (its pools cost megabytes), and the
// first collider shown later makes one that works as any other.
TEST_F(PhysicsTest, TheWorldComesWithTheFirstCollider) {
  build([](Scene& s) {
    SceneObject* crate = addBox(s.root(), "Crate", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, true);
    crate->setShown(false);
    addObject(s.root(), "Label", {0, 0, 0})->add<OverlayText>();
  });
  auto* world = dynamic_cast<BulletPhysicsSystem*>(scene().physics());
  ASSERT_NE(world, nullptr);
  steps(5);
  EXPECT_FALSE(world->hasWorld());
  EXPECT_EQ(world->objectsInWorld(), 0u);

  addGround(scene());
  find("Crate").setShown(true);
  steps(60);
  ASSERT_TRUE(world->hasWorld());
  EXPECT_EQ(world->objectsInWorld(), 2u);
  EXPECT_LT(find("Crate").localPosition().y, 0.9f) << "the crate fell onto the ground";
  EXPECT_GT(find("Crate").localPosition().y, 0.1f);
}

}  // namespace
}  // namespace zb::test
