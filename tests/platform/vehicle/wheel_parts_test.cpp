// The wheel parts on their own and the wheels on a plain body over a ground of the test's own,
// without a physics world: suspension, anti-roll bar, tyre, differential, and the wheel set
// standing, coasting, driven through the clutch and meeting a kerb.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/vehicle/anti_roll_bar.h"
#include "platform/vehicle/differential.h"
#include "platform/vehicle/suspension.h"
#include "platform/vehicle/tyre.h"
#include "platform/vehicle/wheel_collision.h"
#include "platform/vehicle/wheel_set.h"

namespace zb::test {
namespace {

TEST(Suspension, SpringBumpStopAndDamperKnee) {
  SuspensionSettings s;  // 0.2 m travel, 20000 N/m, 4000 N s/m, soft above 0.1 m/s
  struct Row {
    float compression, rate, force;
  };
  for (Row r : {Row{0.1f, 0, 2000}, Row{0.25f, 0, 20000 * 0.25f + 200000 * 0.05f}, Row{0.1f, 0.1f, 2400},
                Row{0.1f, 0.3f, 2000 + 400 + 4000 * 0.3f * 0.2f}, Row{0.1f, -0.1f, 1600}}) {
    EXPECT_NEAR(suspensionForce(s, r.compression, r.rate, 0, 0.02f), r.force, 0.5f) << r.compression << " " << r.rate;
  }
  // A body of a few kilograms on the same spring: the force stays what one step can take.
  float light = suspensionForce(s, 0.3f, 5, 2, 0.02f);
  EXPECT_LT(light * 0.02f * 0.02f / 2, 0.3f + 5 * 0.02f) << "one step would throw the wheel past its travel";
  EXPECT_TRUE(std::isfinite(suspensionForce(s, NAN, 0, 100, 0.02f)));
}

TEST(AntiRollBar, PushesTheCompressedSideOnlyWithBothWheelsDown) {
  EXPECT_FLOAT_EQ(antiRollForce(10000, 0.15f, 0.05f, true, true), 1000);
  EXPECT_FLOAT_EQ(antiRollForce(10000, 0.05f, 0.15f, true, true), -1000);
  EXPECT_FLOAT_EQ(antiRollForce(10000, 0.15f, 0, true, false), 0);
  EXPECT_FLOAT_EQ(antiRollForce(-5, 0.15f, 0.05f, true, true), 0);
}

TEST(Tyre, GripEllipsePressureAndSideGrip) {
  TyreSettings t;
  SurfaceFriction track;
  EXPECT_FLOAT_EQ(tyreFriction(t, track, false), 1);
  t.pressure = 300;  // 50 % over its optimum
  EXPECT_LT(tyreFriction(t, track, false), 1);
  EXPECT_GE(tyreFriction(t, track, false), 0.5f);
  EXPECT_GT(tyreRollingFriction(TyreSettings{}, track), 0);
  float px = 3, py = 4;
  frictionEllipse(1, 1, &px, &py);
  EXPECT_NEAR(std::hypot(px, py), 1, 1e-5f);
  EXPECT_NEAR(px / py, 0.75f, 1e-5f) << "the ellipse keeps the direction";
  px = 0.3f, py = 0.4f;
  frictionEllipse(1, 1, &px, &py);
  EXPECT_FLOAT_EQ(px, 0.3f) << "inside the ellipse nothing changes";
  EXPECT_FLOAT_EQ(sideGripLimit(100, 1, 0), 100) << "slowly the tyre just holds";
  EXPECT_FLOAT_EQ(sideGripLimit(100, 10, 0.0525f), 50) << "at speed it builds with the slip angle";
}

TEST(Differential, MeanSpeedAndTheClosedClutchShare) {
  EXPECT_FLOAT_EQ(differentialSpeed({10, 14}), 12);
  EXPECT_FLOAT_EQ(differentialSpeed({}), 0);
  // Two wheels of 10 kg m^2, an engine of 2 kg m^2 through a ratio of 10 (200 reflected): an
  // impulse of 1 on one wheel turns it by (1 - share) / 10 and the other by -share / 10, and
  // the engine by the mean times the ratio; the momentum seen from the wheels is kept.
  float share = closedClutchShare(200, 20, 2);
  float pushed = (1 - share) / 10, other = -share / 10;
  float engine = 10 * (pushed + other) / 2;
  EXPECT_NEAR(10 * pushed + 10 * other + 2 * engine * 10, 1, 1e-5f);
  EXPECT_EQ(closedClutchShare(200, 20, 0), 0);
}

// A ground of the test's own: a flat floor at y = 0, and optionally a step up to `stepHeight`
// from z = stepAt on.
class TestGround : public WheelCollisionTester {
 public:
  float stepAt = 1e9f, stepHeight = 0;
  bool castRay(Vec3 from, Vec3 to, WheelHit* hit) override {
    // The step's face (a plane z = stepAt facing -z, below its top).
    if (from.z < stepAt && to.z >= stepAt) {
      float t = (stepAt - from.z) / (to.z - from.z);
      float y = from.y + (to.y - from.y) * t;
      if (y <= stepHeight) return answer(t, from, to, {0, 0, -1}, hit);
    }
    float top = 0;
    float t = -1;
    if (from.y >= stepHeight && to.y < stepHeight && from.z >= stepAt) top = stepHeight;
    if (from.y > top && to.y <= top) t = (from.y - top) / (from.y - to.y);
    if (t < 0) return false;
    return answer(t, from, to, {0, 1, 0}, hit);
  }

 private:
  static bool answer(float t, Vec3 from, Vec3 to, Vec3 n, WheelHit* hit) {
    hit->fraction = t;
    hit->point = from + (to - from) * t;
    hit->normal = n;
    return true;
  }
};

// A 4 t box on four wheels, stepped with a simple integrator of the test's own.
struct TestTruck {
  BodyState body;
  std::vector<Axle> axles;
  WheelSet wheels;
  TestGround ground;
  Driveline line;
  bool engine = false;

  TestTruck() {
    float m = 4000;
    body.inverseMass = 1 / m;
    float w = 2.3f, h = 1.6f, l = 6.4f;
    body.inverseInertia = Mat3::diagonal({12 / (m * (h * h + l * l)), 12 / (m * (w * w + l * l)), 12 / (m * (w * w + h * h))});
    body.centre = {0, 1.0f, 0};
    for (float z : {2.0f, -1.9f}) {
      Axle a;
      a.position = z;
      a.halfTrack = 1;
      a.height = -0.5f;
      a.wheelRadius = 0.5f;
      a.wheelMass = 60;
      a.suspensionRate = 100000;
      a.bumpRate = 9000;
      a.reboundRate = 11000;
      a.antiRollBarRate = 40000;
      a.brakeFrictionTorque = 5000;
      a.powered = z < 0;
      axles.push_back(a);
    }
    wheels.build(axles);
  }
  void step(const WheelCommands& cmd, float dt = 0.02f) {
    WheelSetOptions o;
    wheels.step(body, ground, axles, cmd, engine ? &line : nullptr, dt, {}, {}, o);
    body.velocity += body.gravity * dt;
    body.centre += body.velocity * dt;
    Vec3 w = body.angularVelocity;
    float angle = w.length() * dt;
    if (angle > 0) body.rotation = Quat::axisAngle(normalize(w), angle) * body.rotation;
  }
  float energy() const {
    float e = body.kineticEnergy() + wheels.spinEnergy();
    if (engine) e += 0.5f * line.engineInertia * line.engineOmega * line.engineOmega;
    return e;
  }
};

TEST(WheelSet, SettlesOnItsSpringsAndStandsStill) {
  TestTruck t;
  for (int i = 0; i < 300; ++i) t.step({});
  EXPECT_LT(t.body.velocity.length(), 0.01f);
  EXPECT_LT(t.body.angularVelocity.length(), 0.01f);
  for (const WheelState& w : t.wheels.wheels()) {
    EXPECT_TRUE(w.grounded);
    EXPECT_NEAR(w.load, 4000 * 9.81f / 4, 1500) << "each wheel carries about a quarter";
  }
}

// Rolling with no engine, or driven by an engine whose throttle is shut, the body, wheels and
// engine together never gain energy from one step to the next.
TEST(WheelSet, EnergyNeverRisesWithoutThrottle) {
  for (bool engine : {false, true}) {
    TestTruck t;
    for (int i = 0; i < 200; ++i) t.step({});
    t.body.velocity = t.body.ahead() * 8;
    for (WheelState& w : t.wheels.wheels()) w.omega = 8 / w.radius;
    t.engine = engine;
    t.line.ratio = 10;
    t.line.engineInertia = 2;
    t.line.clutchCapacity = 3000;
    t.line.engineOmega = 10 * 8 / 0.5f;
    t.line.engineTorque = -100;  // engine braking
    // Settle the rolling start for a few steps before measuring.
    for (int i = 0; i < 20; ++i) t.step({});
    float last = t.energy();
    for (int i = 0; i < 300; ++i) {
      t.step({});
      float now = t.energy();
      EXPECT_LE(now, last + 0.002f * last + 1) << "step " << i << (engine ? " with the engine" : "");
      last = now;
    }
    EXPECT_LT(t.body.velocity.length(), 8);
  }
}

// An engine much faster than the wheels behind a clutch of limited capacity: the clutch slips,
// passes its capacity, and the wheels never end up faster than the engine drives them.
TEST(WheelSet, ASlippingClutchNeverOverspinsTheWheels) {
  TestTruck t;
  for (int i = 0; i < 200; ++i) t.step({});
  t.engine = true;
  t.line.ratio = 10;
  t.line.engineInertia = 2;
  t.line.clutchCapacity = 600;
  t.line.engineTorque = 0;
  t.line.engineOmega = 250;  // 2400 rpm, truck at rest
  for (int i = 0; i < 200; ++i) {
    t.step({});
    for (const WheelState& w : t.wheels.wheels()) {
      if (t.axles[static_cast<size_t>(w.axle)].powered) {
        EXPECT_LE(w.omega * t.line.ratio, t.line.engineOmega + 1) << "step " << i;
      }
    }
  }
  EXPECT_TRUE(t.line.locked) << "the two sides meet and the clutch grips";
  EXPECT_GT(t.body.velocity.length(), 0.5f);
}

TEST(WheelSet, AKerbTooHighToClimbStopsTheTruckWithoutThrowingIt) {
  for (float speed : {2.0f, 8.3f}) {
    TestTruck t;
    t.ground.stepAt = 5;
    t.ground.stepHeight = 0.3f;
    for (int i = 0; i < 200; ++i) t.step({});
    float restY = t.body.centre.y;
    t.body.velocity = {0, 0, speed};
    for (WheelState& w : t.wheels.wheels()) w.omega = speed / w.radius;
    float highest = 0, pitch = 0;
    bool met = false;
    for (int i = 0; i < 150; ++i) {
      t.step({});
      highest = std::max(highest, t.body.centre.y - restY);
      pitch = std::max(pitch, std::fabs(std::asin(std::clamp(t.body.ahead().y, -1.0f, 1.0f))) * kRadToDeg);
      for (const WheelState& w : t.wheels.wheels()) met = met || w.againstKerb;
    }
    EXPECT_TRUE(met) << speed;
    EXPECT_LT(t.body.centre.z + 2.0f, 5) << "the front axle stayed before the kerb at " << speed;
    EXPECT_LT(highest, 0.1f) << speed;
    EXPECT_LT(pitch, 3) << speed;
  }
}

TEST(WheelSet, ALowStepIsClimbed) {
  TestTruck t;
  t.ground.stepAt = 5;
  t.ground.stepHeight = 0.1f;
  for (int i = 0; i < 200; ++i) t.step({});
  t.body.velocity = {0, 0, 3};
  for (WheelState& w : t.wheels.wheels()) w.omega = 3 / w.radius;
  float peakLoad = 0;
  for (int i = 0; i < 200; ++i) {
    t.step({});
    peakLoad = std::max(peakLoad, t.wheels.wheels()[0].load);
  }
  EXPECT_GT(t.body.centre.z, 8) << "it rolled on up the step";
  EXPECT_LT(peakLoad, 4 * 4000 * 9.81f / 4) << "no hammer blow on the front wheel";
}

}  // namespace
}  // namespace zb::test
