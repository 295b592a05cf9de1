// What physics reports: trigger-stay every step of an exact overlap, contact-begin once per new
// contact, to the collider's object and to its Rigidbody's object.
#include <cmath>
#include <map>

#include "platform/runtime/scene.h"
#include "tests/platform/physics/physics_fixture.h"

namespace zb::test {
namespace {

// The body sits on Mover and the sphere on its child Ball, so the test shows that a trigger report
// reaches both the collider's object and the Rigidbody's object. At 2 m/s, 150 steps of 0.02 s
// carry the mover from x = -3 to about 3.
TEST_F(PhysicsTest, TriggerStayEveryStepWhileOverlappingAndNotAfter) {
  std::map<int, float> xAtStep;  // the mover's x as each step starts
  build([&](Scene& s) {
    SceneObject* zone = addBox(s.root(), "Zone", {0, 0, 0}, {2, 2, 2}, false);
    zone->get<BoxCollider>()->isTrigger = true;
    zone->add<Recorder>();
    // The kerb spans y from -1.25 to -0.75 and so overlaps the zone, whose bottom is at -1. The
    // ball reaches down to -0.5 and passes above it, so a report here could come from the zone
    // alone.
    addBox(s.root(), "Kerb", {0, -1, 0}, {4, 0.5f, 4}, false)->add<Recorder>();  // static in the zone
    SceneObject* mover = addObject(s.root(), "Mover", {-3, 0, 0});
    auto* rb = mover->add<Rigidbody>();
    rb->useGravity = false;
    auto* rec = mover->add<Recorder>();
    // Recorder raises its step count before it calls onStep, so each key equals the step number
    // stored with the reports of that same step.
    rec->onStep = [mover, rec, &xAtStep] { xAtStep[rec->steps] = mover->worldPosition().x; };
    addSphere(*mover, "Ball", {0, 0, 0}, 0.5f, false)->add<Recorder>();
  });
  find("Mover").get<Rigidbody>()->setVelocity({2, 0, 0});
  steps(150);  // 6 m: through the zone and out

  EXPECT_GT(find("Mover").worldPosition().x, 2.5f) << "a trigger must not block";
  Collider* zoneCollider = find("Zone").get<BoxCollider>();
  for (const char* who : {"Mover", "Mover/Ball", "Zone"}) {
    SCOPED_TRACE(who);
    Recorder* rec = find(who).get<Recorder>();
    EXPECT_EQ(rec->count(PhysicsReport::ContactBegin), 0);
    std::vector<int> got = rec->stepsOf(PhysicsReport::TriggerStay);
    // Reports are appended as steps pass, so two for the same step would stand next to each other.
    EXPECT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end()) << "one report per step";
    // The mover travels 0.04 m a step, so a step may fall right at the edge. Positions between
    // 1.47 and 1.53 are accepted with or without a report; outside that band the answer must be
    // exact.
    for (auto [step, x] : xAtStep) {
      bool reported = std::find(got.begin(), got.end(), step) != got.end();
      // Sphere of 0.5 against a box reaching 1: they overlap while |x| < 1.5.
      if (std::fabs(x) < 1.47f) {
        EXPECT_TRUE(reported) << "step " << step << " x " << x;
      }
      if (std::fabs(x) > 1.53f) {
        EXPECT_FALSE(reported) << "step " << step << " x " << x;
      }
    }
  }
  for (auto& e : find("Mover/Ball").get<Recorder>()->events) {
    EXPECT_EQ(e.contact.otherCollider, zoneCollider);
    EXPECT_EQ(e.other, "Zone");
  }
  // The zone is told of Ball, which holds the collider, and not of Mover, which holds the body.
  for (auto& e : find("Zone").get<Recorder>()->events) {
    EXPECT_EQ(e.other, "Ball");
    EXPECT_EQ(e.contact.otherCollider, find("Mover/Ball").get<SphereCollider>());
  }
  EXPECT_TRUE(find("Kerb").get<Recorder>()->events.empty()) << "static colliders do not meet scene triggers";
}

// The sensor hangs 1 m below the truck, so its centre runs at y = 0, level with the cone. The half
// widths 0.5 and 0.25 give overlap within 0.75 of the cone, which is 37.5 steps of travel. The
// truck's own box has its bottom at 0.75 and clears the cone's top at 0.25.
TEST_F(PhysicsTest, TriggerRidingOnABodyMeetsStaticCollidersButNotItsOwnBody) {
  build([](Scene& s) {
    addBox(s.root(), "Cone", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, false)->add<Recorder>();
    SceneObject* truck = addBox(s.root(), "Truck", {-3, 1, 0}, {1, 0.5f, 1}, true);
    truck->get<Rigidbody>()->useGravity = false;
    truck->add<Recorder>();
    SceneObject* sensor = addBox(*truck, "Sensor", {0, -1, 0}, {1, 1, 1}, false);
    sensor->get<BoxCollider>()->isTrigger = true;
    sensor->add<Recorder>();
  });
  find("Truck").get<Rigidbody>()->setVelocity({2, 0, 0});
  steps(150);  // the sensor sweeps over the cone; the truck's own box passes above it
  Recorder* sensor = find("Truck/Sensor").get<Recorder>();
  Recorder* cone = find("Cone").get<Recorder>();
  int stays = sensor->count(PhysicsReport::TriggerStay);
  // Overlap while |x| < 0.75: 1.5 m at 0.04 m a step.
  EXPECT_GE(stays, 36);
  EXPECT_LE(stays, 39);
  EXPECT_EQ(sensor->count(PhysicsReport::TriggerStay, "Cone"), stays) << "never its own body";
  EXPECT_EQ(cone->count(PhysicsReport::TriggerStay, "Sensor"), stays);
  EXPECT_EQ(cone->count(PhysicsReport::ContactBegin), 0);
  EXPECT_TRUE(find("Truck").get<Recorder>()->events.empty()) << "the trigger's own reports go to its object";
}

// One trigger shape with a body placed diagonally off it. For the sphere trigger, the body's
// nearest edge is at 0.85746 - 0.15 = 0.70746 on both axes, which is 1.0005 from the centre
// against a radius of 1. For the box trigger, the sphere's centre is 0.21249 past the corner on
// both axes, which is 0.3005 away against a radius of 0.3.
struct CornerCase {
  const char* name;
  bool sphereTrigger;  // else a box trigger with a sphere body
  Vec3 nearCorner;     // inside the trigger's bounding box, outside its shape
};

class TriggerShapeTest : public PhysicsTest, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(TriggerShapeTest, OnlyExactOverlapsReport) {
  const CornerCase& c = GetParam();
  build([&](Scene& s) {
    SceneObject* t = c.sphereTrigger ? addSphere(s.root(), "Zone", {0, 0, 0}, 1, false)
                                     : addBox(s.root(), "Zone", {0, 0, 0}, {2, 2, 2}, false);
    t->get<Collider>()->isTrigger = true;
    t->add<Recorder>();
    SceneObject* b = c.sphereTrigger ? addBox(s.root(), "Body", c.nearCorner, {0.3f, 0.3f, 0.3f}, true)
                                     : addSphere(s.root(), "Body", c.nearCorner, 0.3f, true);
    // Without gravity the body keeps its tiny gap through the first ten steps instead of falling
    // away from it.
    b->get<Rigidbody>()->useGravity = false;
    b->add<Recorder>();
  });
  steps(10);
  EXPECT_EQ(find("Zone").get<Recorder>()->count(PhysicsReport::TriggerStay), 0);
  EXPECT_EQ(find("Body").get<Recorder>()->count(PhysicsReport::TriggerStay), 0);
  // Moved well inside the shape, the same pair must now report, which proves that the zeros above
  // came from the gap and not from a trigger that is deaf to this body.
  find("Body").setWorldPose({0.5f, 0.5f, 0}, Quat{});
  steps(10);
  // Nine of the ten steps are enough, so one step around the move may go without a report.
  EXPECT_GE(find("Zone").get<Recorder>()->count(PhysicsReport::TriggerStay, "Body"), 9);
  EXPECT_GE(find("Body").get<Recorder>()->count(PhysicsReport::TriggerStay, "Zone"), 9);
}

INSTANTIATE_TEST_SUITE_P(Corners, TriggerShapeTest,
                         // Half a millimetre apart: close enough for Bullet to keep a point, at a positive distance.
                         ::testing::Values(CornerCase{"sphere_trigger_box_body", true, {0.85746f, 0.85746f, 0}},
                                           CornerCase{"box_trigger_sphere_body", false, {1.21249f, 1.21249f, 0}}),
                         [](const ::testing::TestParamInfo<CornerCase>& i) { return std::string(i.param.name); });

// The crate's bottom starts 1 m above the ground, and 100 steps give it 2 s to fall and rest.
// Lying there for many steps must not add reports; lifting it and letting it fall again must add
// exactly one on each side.
TEST_F(PhysicsTest, ContactBeginOncePerTouchAndAgainAfterSeparating) {
  build([](Scene& s) {
    addGround(s)->add<Recorder>();
    addBox(s.root(), "Crate", {0, 1.5f, 0}, {1, 1, 1}, true)->add<Recorder>();
  });
  Recorder* crate = find("Crate").get<Recorder>();
  Recorder* ground = find("Ground").get<Recorder>();
  steps(100);
  // This one is an ASSERT because events[0] is read below and needs an entry.
  ASSERT_EQ(crate->count(PhysicsReport::ContactBegin), 1);
  EXPECT_EQ(crate->count(PhysicsReport::ContactBegin, "Ground"), 1);
  EXPECT_EQ(ground->count(PhysicsReport::ContactBegin, "Crate"), 1);
  EXPECT_EQ(ground->count(PhysicsReport::ContactBegin), 1);
  const Contact& c = crate->events[0].contact;
  EXPECT_EQ(c.otherCollider, find("Ground").get<BoxCollider>());
  EXPECT_NEAR(c.normal.y, 1, 1e-3f) << "points from the ground towards the crate";
  EXPECT_NEAR(c.point.y, 0, 0.1f);  // a falling body meets the ground a little inside it
  EXPECT_GT(c.impulse, 0);
  // The normal points towards the object that receives the report, so the ground gets the same
  // contact with the opposite sign.
  EXPECT_NEAR(ground->events[0].contact.normal.y, -1, 1e-3f);

  find("Crate").setWorldPose({0, 2, 0}, Quat{});  // lifted clear: the contact ends
  steps(100);
  EXPECT_EQ(crate->count(PhysicsReport::ContactBegin, "Ground"), 2);
  EXPECT_EQ(ground->count(PhysicsReport::ContactBegin, "Crate"), 2);
}

// The two boxes leave a gap of 0.2 m between them and land together as one body. Each child hears
// of its own contact, while Cart, which holds the Rigidbody, hears of both. The ground's total of
// 2 also shows that it gets no extra report in the name of Cart.
TEST_F(PhysicsTest, ContactsOfABodyWithSeveralCollidersArePerCollider) {
  build([](Scene& s) {
    addGround(s)->add<Recorder>();
    SceneObject* cart = addObject(s.root(), "Cart", {0, 1, 0});
    cart->add<Rigidbody>();
    cart->add<Recorder>();
    addBox(*cart, "Left", {-0.6f, 0, 0}, {1, 1, 1}, false)->add<Recorder>();
    addBox(*cart, "Right", {0.6f, 0, 0}, {1, 1, 1}, false)->add<Recorder>();
  });
  steps(100);
  EXPECT_EQ(find("Cart/Left").get<Recorder>()->count(PhysicsReport::ContactBegin, "Ground"), 1);
  EXPECT_EQ(find("Cart/Right").get<Recorder>()->count(PhysicsReport::ContactBegin, "Ground"), 1);
  EXPECT_EQ(find("Cart").get<Recorder>()->count(PhysicsReport::ContactBegin, "Ground"), 2);
  Recorder* ground = find("Ground").get<Recorder>();
  EXPECT_EQ(ground->count(PhysicsReport::ContactBegin, "Left"), 1);
  EXPECT_EQ(ground->count(PhysicsReport::ContactBegin, "Right"), 1);
  EXPECT_EQ(ground->count(PhysicsReport::ContactBegin), 2);
}

}  // namespace
}  // namespace zb::test
