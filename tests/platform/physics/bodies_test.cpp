// Bodies: falling and resting, the Rigidbody controls, hidden and late objects, fast bodies,
// pauses and repeatable runs.
#include <bit>
#include <cmath>

#include "platform/runtime/scene.h"
#include "tests/platform/physics/physics_fixture.h"

namespace zb::test {
namespace {

// Checks how Rigidbody objects move by building small scenes, advancing them by physics steps and
// reading poses, velocities and recorded contacts. A step lasts 0.02 s, so 50 steps are one second
// and most expected numbers follow from that. Tables of cases supply shapes, body controls, ways
// of hiding and sweep settings to shared test bodies. The pause test counts frames instead,
// because no step happens while time stands still. The last test runs a whole pile twice in
// separate games and compares the results bit for bit.
struct RestCase {
  const char* name;
  std::function<void(SceneObject&)> make;  // fills the object at (0, 2, 0)
  float restY;                             // where the object's origin ends up
};

class RestTest : public PhysicsTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(RestTest, FallsAndRestsAtItsHeightWithoutJitter) {
  const RestCase& c = GetParam();
  build([&](Scene& s) {
    addGround(s);
    SceneObject* o = addObject(s.root(), "Body", {0, 2, 0});
    c.make(*o);
  });
  SceneObject& body = find("Body");
  // Three seconds: the fall from y = 2 takes about half a second, and the rest is time to settle
  // and fall asleep.
  steps(150);
  Vec3 p = body.worldPosition();
  EXPECT_NEAR(p.y, c.restY, 0.01f);
  EXPECT_NEAR(p.x, 0, 0.01f);
  EXPECT_NEAR(p.z, 0, 0.01f);
  // Tracks the lowest and highest y over one more second. Checking only the final height would
  // miss a body that trembles around it.
  float lo = p.y, hi = p.y;
  for (int i = 0; i < 50; ++i) {
    steps(1);
    lo = std::min(lo, body.worldPosition().y);
    hi = std::max(hi, body.worldPosition().y);
  }
  EXPECT_LT(hi - lo, 1e-4f);
  EXPECT_TRUE(body.get<Rigidbody>()->isSleeping());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RestTest,
    ::testing::Values(
        RestCase{"box", [](SceneObject& o) { o.add<BoxCollider>(); o.add<Rigidbody>(); }, 0.5f},
        RestCase{"scaled_box",
                 [](SceneObject& o) {
                   // The scale doubles the box, so its half height and the resting origin go from
                   // 0.5 to 1.
                   o.setLocalScale({2, 2, 2});
                   o.add<BoxCollider>();
                   o.add<Rigidbody>();
                 },
                 1.0f},
        RestCase{"sphere", [](SceneObject& o) { o.add<SphereCollider>(); o.add<Rigidbody>(); }, 0.5f},
        RestCase{"upright_cylinder",
                 [](SceneObject& o) {
                   o.add<CylinderCollider>()->height = 1;
                   o.add<Rigidbody>();
                 },
                 0.5f},
        RestCase{"capsule_on_its_side",
                 [](SceneObject& o) {
                   // Turned by 90 degrees about z, the capsule's long axis lies flat, so it rests
                   // on its radius and its height does not matter.
                   o.setLocalRotation({0, 0, 90});
                   auto* c = o.add<CapsuleCollider>();
                   c->radius = 0.25f;
                   c->height = 1.5f;
                   o.add<Rigidbody>();
                 },
                 0.25f},
        RestCase{"box_above_its_origin",
                 [](SceneObject& o) {
                   // The box reaches from the origin up to y = 1, so the origin itself ends on the
                   // ground.
                   o.add<BoxCollider>()->center = {0, 0.5f, 0};
                   o.add<Rigidbody>();
                 },
                 0.0f},
        RestCase{"two_child_boxes",
                 [](SceneObject& o) {
                   // The parent has a body but no collider of its own; the two child boxes must
                   // act as its shape. They sit evenly at -0.6 and 0.6, so it lands level and x
                   // stays 0.
                   o.add<Rigidbody>()->mass = 3;
                   addBox(o, "Left", {-0.6f, 0, 0}, {1, 1, 1}, false);
                   addBox(o, "Right", {0.6f, 0, 0}, {1, 1, 1}, false);
                 },
                 0.5f}),
    [](const ::testing::TestParamInfo<RestCase>& i) { return std::string(i.param.name); });

// One control of a body and the velocity it should lead to. An action in setup happens once, one
// in perStep is repeated in every step; perStep may be null.
struct MotionCase {
  const char* name;
  std::function<void(Rigidbody&)> setup;     // before the first step
  std::function<void(Rigidbody&)> perStep;   // in every physics step
  int steps;
  Vec3 velocity;  // expected afterwards
  float tolerance;
};

class MotionTest : public PhysicsTest, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(MotionTest, RigidbodyControlsGiveTheExpectedVelocity) {
  const MotionCase& c = GetParam();
  Rigidbody* rb = nullptr;
  build([&](Scene& s) {
    SceneObject* o = addSphere(s.root(), "Ball", {0, 10, 0}, 0.5f, true);
    rb = o->get<Rigidbody>();
    // With a mass other than 1, a force or impulse that is not divided by the mass gives a wrong
    // velocity.
    rb->mass = 2;
    rb->useGravity = false;
    rb->angularDrag = 0;
    // The callback refers to rb and c, which belong to the test body and not to the build
    // callback, so they are still alive when the steps run.
    o->add<Recorder>()->onStep = [&] {
      if (c.perStep) c.perStep(*rb);
    };
  });
  c.setup(*rb);
  steps(c.steps);
  Vec3 v = rb->velocity();
  EXPECT_NEAR(v.x, c.velocity.x, c.tolerance);
  EXPECT_NEAR(v.y, c.velocity.y, c.tolerance);
  EXPECT_NEAR(v.z, c.velocity.z, c.tolerance);
}

// With mass 2, an impulse of 4 gives 2 m/s. A force of 10 gives 5 m/s² and so 0.1 m/s a step, 1
// m/s after ten steps. A force of 100 set once gives 50 * 0.02 = 1 m/s in the first step and must
// add nothing in the other nine.
INSTANTIATE_TEST_SUITE_P(
    Controls, MotionTest,
    ::testing::Values(
        MotionCase{"impulse", [](Rigidbody& r) { r.addImpulse({4, 0, 0}); }, nullptr, 1, {2, 0, 0}, 1e-4f},
        MotionCase{"force_each_step", [](Rigidbody&) {}, [](Rigidbody& r) { r.addForce({10, 0, 0}); }, 10,
                   {1, 0, 0}, 1e-4f},
        MotionCase{"force_acts_one_step_only", [](Rigidbody& r) { r.addForce({100, 0, 0}); }, nullptr, 10,
                   {1, 0, 0}, 1e-4f},
        MotionCase{"set_velocity", [](Rigidbody& r) { r.setVelocity({0, 0, 3}); }, nullptr, 5, {0, 0, 3}, 1e-4f},
        MotionCase{"drag",
                   [](Rigidbody& r) {
                     // Drag 1 for one second leaves e^-1, about 0.368, of the speed. Scaling by 1
                     // - 0.02 in each step would leave 0.364, which is outside the tolerance.
                     r.drag = 1;
                     r.setVelocity({1, 0, 0});
                   },
                   nullptr, 50, {std::exp(-1.0f), 0, 0}, 1e-3f},
        MotionCase{"gravity", [](Rigidbody& r) { r.useGravity = true; }, nullptr, 50, {0, -9.81f, 0}, 1e-3f}),
    [](const ::testing::TestParamInfo<MotionCase>& i) { return std::string(i.param.name); });

TEST_F(PhysicsTest, SetVelocityMovesTheObjectAndSleepIsControllable) {
  build([](Scene& s) {
    SceneObject* o = addSphere(s.root(), "Ball", {0, 10, 0}, 0.5f, true);
    o->get<Rigidbody>()->useGravity = false;
  });
  auto* rb = find("Ball").get<Rigidbody>();
  rb->setVelocity({3, 0, 0});
  steps(50);
  EXPECT_NEAR(find("Ball").worldPosition().x, 3, 1e-3f);
  // The ball is still moving at 3 m/s here. Ten more steps would carry it 0.6 m on, so the
  // unchanged x shows that sleep holds it.
  rb->sleep();
  EXPECT_TRUE(rb->isSleeping());
  steps(10);
  EXPECT_TRUE(rb->isSleeping());
  EXPECT_NEAR(find("Ball").worldPosition().x, 3, 1e-3f);
  rb->wakeUp();
  rb->setVelocity({-3, 0, 0});
  // One second at -3 m/s leads from x = 3 back to 0.
  steps(50);
  EXPECT_FALSE(rb->isSleeping());
  EXPECT_NEAR(find("Ball").worldPosition().x, 0, 1e-3f);
}

TEST_F(PhysicsTest, ObjectMovedByCodeTakesItsBodyAlong) {
  build([](Scene& s) {
    addGround(s);
    addBox(s.root(), "Crate", {0, 0.5f, 0}, {1, 1, 1}, true);
  });
  steps(100);
  // The crate has come to rest by now. Its body must take over the new pose, or the next step
  // would not find it at x = 5.
  find("Crate").setWorldPose({5, 3, 0}, Quat{});
  steps(1);
  EXPECT_NEAR(find("Crate").worldPosition().x, 5, 1e-3f);
  steps(100);
  // From y = 3 it has to fall and land again at the new place, which shows that the body was moved
  // and not just the object.
  EXPECT_NEAR(find("Crate").worldPosition().x, 5, 1e-2f);
  EXPECT_NEAR(find("Crate").worldPosition().y, 0.5f, 1e-2f);
}

// The two ways to take a collider out of play: hiding its object or disabling the component alone.
// Both must have the same effect.
enum class Hide { Object, Collider };

class HiddenTest : public PhysicsTest, public ::testing::WithParamInterface<Hide> {
 protected:
  void setWall(bool on) {
    SceneObject& wall = find("Wall");
    if (GetParam() == Hide::Object)
      wall.setShown(on);
    else
      wall.get<BoxCollider>()->setEnabled(on);
  }
};

TEST_P(HiddenTest, HiddenColliderNeitherBlocksNorReportsUntilShown) {
  build([](Scene& s) {
    addBox(s.root(), "Wall", {0, 0, 0}, {0.5f, 4, 4}, false)->add<Recorder>();
    SceneObject* ball = addSphere(s.root(), "Ball", {-2, 0, 0}, 0.3f, true);
    ball->get<Rigidbody>()->useGravity = false;
    ball->add<Recorder>();
  });
  setWall(false);
  auto* rb = find("Ball").get<Rigidbody>();
  rb->setVelocity({4, 0, 0});
  steps(50);
  // 4 m/s for one second leads from -2 to about 2, right through the place of the hidden wall.
  EXPECT_GT(find("Ball").worldPosition().x, 1.5f);
  EXPECT_TRUE(find("Ball").get<Recorder>()->events.empty());
  EXPECT_TRUE(find("Wall").get<Recorder>()->events.empty());

  setWall(true);
  // The ball is beyond the wall now, so it goes back to the start and gets its velocity again for
  // an identical second run.
  find("Ball").setWorldPose({-2, 0, 0}, Quat{});
  rb->setVelocity({4, 0, 0});
  steps(50);
  // The wall's near face is at -0.25 and the ball's radius is 0.3, so its centre can get no
  // further than about -0.55.
  EXPECT_LT(find("Ball").worldPosition().x, -0.4f);
  // Nothing was recorded in the first run, so this one contact belongs to the second.
  EXPECT_EQ(find("Ball").get<Recorder>()->count(PhysicsReport::ContactBegin, "Wall"), 1);
  EXPECT_EQ(find("Wall").get<Recorder>()->count(PhysicsReport::ContactBegin, "Ball"), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, HiddenTest, ::testing::Values(Hide::Object, Hide::Collider),
                         [](const ::testing::TestParamInfo<Hide>& i) {
                           return std::string(i.param == Hide::Object ? "hidden_object" : "disabled_collider");
                         });

TEST_F(PhysicsTest, HiddenBodyStaysWhereItIsAndFallsOnceShown) {
  build([](Scene& s) {
    addGround(s);
    addBox(s.root(), "Crate", {0, 3, 0}, {1, 1, 1}, true)->setShown(false);
  });
  steps(50);
  // Compared exactly: a hidden body must not sink even slightly.
  EXPECT_EQ(find("Crate").worldPosition().y, 3);
  find("Crate").setShown(true);
  steps(100);
  EXPECT_NEAR(find("Crate").worldPosition().y, 0.5f, 0.01f);
}

TEST_F(PhysicsTest, CollidersAddedDuringPlayTakePart) {
  build([](Scene& s) { addGround(s); });
  steps(5);
  // Added to a scene that has already stepped, with both moving and fixed colliders, since either
  // kind must join the running world.
  addBox(scene().root(), "Late", {0, 3, 0}, {1, 1, 1}, true);
  addBox(scene().root(), "Shelf", {5, 1, 0}, {2, 0.2f, 2}, false);
  addBox(scene().root(), "OnShelf", {5, 3, 0}, {1, 1, 1}, true);
  steps(150);
  EXPECT_NEAR(find("Late").worldPosition().y, 0.5f, 0.01f);
  // The shelf's top is at 1 + 0.1 = 1.1, and half a box more gives 1.6.
  EXPECT_NEAR(find("OnShelf").worldPosition().y, 1.6f, 0.01f);
}

// Pairs the sweep setting with whether the wall is expected to stop the ball.
struct ThinWallCase {
  bool continuous;
  bool stops;
};

class ThinWallTest : public PhysicsTest, public ::testing::WithParamInterface<ThinWallCase> {};

TEST_P(ThinWallTest, FastSmallSphereAgainstThinWall) {
  build([](Scene& s) {
    addBox(s.root(), "Wall", {0, 0, 0}, {0.02f, 2, 2}, false);
    SceneObject* ball = addSphere(s.root(), "Ball", {-1, 0, 0}, 0.05f, true);
    ball->get<Rigidbody>()->useGravity = false;
    ball->add<Recorder>();
  });
  auto* rb = find("Ball").get<Rigidbody>();
  rb->continuous = GetParam().continuous;
  // The first step leads from x = -1 to 1. Ball and wall touch only while the centre is within
  // 0.06 of the wall's middle, so neither end of the step overlaps it.
  rb->setVelocity({100, 0, 0});  // 2 m a step, 40 times its radius
  steps(10);
  if (GetParam().stops) {
    EXPECT_LT(find("Ball").worldPosition().x, 0);
    EXPECT_EQ(find("Ball").get<Recorder>()->count(PhysicsReport::ContactBegin, "Wall"), 1);
  } else {
    // Without the sweep the ball passes: the case above is one that needs it.
    EXPECT_GT(find("Ball").worldPosition().x, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Sweep, ThinWallTest,
                         ::testing::Values(ThinWallCase{true, true}, ThinWallCase{false, false}),
                         [](const ::testing::TestParamInfo<ThinWallCase>& i) {
                           return std::string(i.param.continuous ? "continuous" : "discrete");
                         });

TEST_F(PhysicsTest, TimeScaleZeroStopsAllMotion) {
  build([](Scene& s) {
    addGround(s);
    addBox(s.root(), "Crate", {0, 5, 0}, {1, 1, 1}, true);
  });
  steps(10);
  Vec3 before = find("Crate").worldPosition();
  Vec3 v = find("Crate").get<Rigidbody>()->velocity();
  // After 0.2 s the crate falls at about 1.96 m/s. Without real motion before the pause, the
  // checks below would prove nothing.
  ASSERT_LT(v.y, -1);
  game.runtime->setTimeScale(0);
  int stepsBefore = stepCount();
  frames(60);
  EXPECT_EQ(stepCount(), stepsBefore);
  EXPECT_EQ(find("Crate").worldPosition(), before);
  // The velocity has to survive the pause, so that the fall goes on where it stopped.
  EXPECT_EQ(find("Crate").get<Rigidbody>()->velocity(), v);
  game.runtime->setTimeScale(1);
  steps(5);
  EXPECT_LT(find("Crate").worldPosition().y, before.y);
}

// A pile of tumbling boxes and balls; returns every pose as raw bits.
std::vector<uint32_t> runPile() {
  // A game of its own for each call, so no state carries over from one run to the next. It is not
  // the fixture's game, so the physics components and the factory are set up here, before the
  // scene is made.
  TestGame g;
  registerPhysicsComponents(g.registry);
  g.program.physicsFactory = makeBulletPhysicsFactory(&g.log);
  std::vector<SceneObject*> bodies;
  g.runtime->setScene("pile", [&](Scene& s) {
    addGround(s);
    for (int i = 0; i < 12; ++i) {
      // Bodies start 0.9 apart in height and shifted sideways, so they strike each other off
      // centre. Number 11 starts highest, at 1 + 11 * 0.9 = 10.9.
      Vec3 p{(i % 3) * 0.7f - 0.7f, 1.0f + i * 0.9f, (i % 2) * 0.4f};
      std::string name = "B";
      name += std::to_string(i);
      // Numbers 3, 7 and 11 are balls, the others boxes.
      SceneObject* o = i % 4 == 3 ? addSphere(s.root(), name, p, 0.4f, true)
                                  : addBox(s.root(), name, p, {0.8f, 0.6f, 0.7f}, true);
      o->setLocalRotation({i * 17.0f, i * 29.0f, i * 7.0f});
      bodies.push_back(o);
    }
  });
  g.frames(240);
  std::vector<uint32_t> bits;
  // The poses are read before g goes out of scope, because the objects belong to its scene.
  for (SceneObject* o : bodies) {
    Vec3 p = o->worldPosition();
    Quat q = o->worldRotation();
    // Seven values for each body, position first. As raw bits even the smallest difference counts,
    // including 0 against -0, which compare equal as floats.
    for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) bits.push_back(std::bit_cast<uint32_t>(f));
  }
  return bits;
}

TEST(PhysicsDeterminism, TwoIdenticalRunsGiveIdenticalPoses) {
  std::vector<uint32_t> a = runPile(), b = runPile();
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(a, b);
  // The pile really moved: the highest box fell.
  EXPECT_LT(std::bit_cast<float>(a[11 * 7 + 1]), 5.0f);
}

}  // namespace
}  // namespace zb::test
