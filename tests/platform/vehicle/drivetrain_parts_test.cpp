// The engine, clutch and gearbox on their own, without a physics world: torque curve, engine
// braking, the fuel-cut limiter, the automatic clutch and the clutch's impulse, automatic gears,
// auto-reverse and the gear targets a shift may take; the scene values brought into range; and
// the surface table.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/vehicle/ground_surface.h"
#include "platform/vehicle/powertrain.h"
#include "platform/vehicle/vehicle_controller.h"

namespace zb::test {
namespace {

TEST(EngineTorque, CurveRisesToItsPeakAndFallsTowardTheRedLine) {
  EngineSettings d;  // idle 700, peak 2400 N m at 1300, red line 2600
  EXPECT_NEAR(fullThrottleTorque(d, 700), 0.6f * 2400, 1);
  EXPECT_NEAR(fullThrottleTorque(d, 1300), 2400, 1);
  EXPECT_NEAR(fullThrottleTorque(d, 2600), 0.75f * 2400, 1);
  EXPECT_LT(fullThrottleTorque(d, 1000), fullThrottleTorque(d, 1300));
  EXPECT_LT(fullThrottleTorque(d, 2000), fullThrottleTorque(d, 1300));
}

TEST(EngineTorque, EngineBrakingGovernorAndRevLimiter) {
  EngineSettings d;
  EXPECT_LT(engineTorque(d, 2000, 0), 0) << "a shut throttle brakes the truck";
  EXPECT_GT(engineTorque(d, 500, 0), 0) << "below idle the governor opens the throttle";
  EXPECT_LE(engineTorque(d, 2700, 1), 0) << "no fuel past the red line, even at full throttle";
  EXPECT_NEAR(engineTorque(d, 1300, 1), 2400, 1);
}

// A free engine at full throttle, stepped as the truck steps it: the limiter holds it at or just
// under the red line by cutting fuel, from any start and step length.
TEST(EngineLimiter, FullThrottleNeverPassesTheRedLine) {
  for (float inertia : {0.3f, 2.0f}) {
    for (float dt : {0.02f, 0.005f}) {
      EngineSettings e;
      e.inertia = inertia;
      float omega = e.minRPM / kRadPerSecToRPM, highest = 0;
      for (int i = 0; i < 2000; ++i) {
        float t = limitedThrottle(e, omega, 1, dt);
        omega += engineTorque(e, omega * kRadPerSecToRPM, t) / e.inertia * dt;
        highest = std::max(highest, omega * kRadPerSecToRPM);
      }
      EXPECT_LE(highest, e.maxRPM + 0.5f) << "inertia " << inertia << ", step " << dt;
      EXPECT_GT(omega * kRadPerSecToRPM, e.maxRPM - 60) << "it does reach the red line";
    }
  }
  EngineSettings e;
  EXPECT_EQ(limitedThrottle(e, 2700 / kRadPerSecToRPM, 1, 0.02f), 0) << "no fuel past the red line";
  EXPECT_EQ(limitedThrottle(e, 1000 / kRadPerSecToRPM, 0.4f, 0.02f), 0.4f) << "far below it, untouched";
}

TEST(AutoClutch, OpenAtIdleSlippingWhilePullingAwayClosedAtSpeed) {
  ClutchSettings c;
  const float idle = 700;
  EXPECT_EQ(autoClutchTarget(c, idle, idle, 0), 0);
  float pulling = autoClutchTarget(c, idle, 950, 0);
  EXPECT_GT(pulling, 0);
  EXPECT_LT(pulling, 1);
  EXPECT_EQ(autoClutchTarget(c, idle, 1500, 0), 1);
  EXPECT_EQ(autoClutchTarget(c, idle, idle, 1500), 1) << "a turning gearbox keeps it closed (engine braking)";
}

// The clutch between an engine and a wheel side: it carries at most its capacity, closes the
// slip exactly when it can, and so the energy of the two sides never rises.
TEST(ClutchImpulse, BoundedByCapacityAndNeverAddsEnergy) {
  struct Case {
    float engine, wheels, capacity;
    bool locks;
  };
  const float ie = 2, iw = 40, dt = 0.02f;  // engine and (reflected) wheel-side inertias
  for (Case c : {Case{200, 0, 3000, false}, Case{200, 190, 3000, true}, Case{50, 120, 3000, false},
                 Case{80, 80, 3000, true}, Case{200, 0, 0, false}}) {
    bool locked;
    float slip = c.engine - c.wheels;
    float p = clutchImpulse(slip, 1 / ie + 1 / iw, c.capacity, dt, &locked);
    EXPECT_EQ(locked, c.locks) << c.engine << " vs " << c.wheels;
    EXPECT_LE(std::fabs(p), c.capacity * dt + 1e-4f);
    float e1 = c.engine - p / ie, w1 = c.wheels + p / iw;
    float before = 0.5f * ie * c.engine * c.engine + 0.5f * iw * c.wheels * c.wheels;
    float after = 0.5f * ie * e1 * e1 + 0.5f * iw * w1 * w1;
    EXPECT_LE(after, before * (1 + 1e-6f)) << "the clutch made energy";
    if (c.locks) {
      EXPECT_NEAR(e1, w1, 1e-3f);
    } else if (c.capacity > 0) {
      EXPECT_GT((e1 - w1) * slip, 0) << "a slipping clutch never overshoots";
    }
  }
}

struct GearCase {
  int gear;
  float roadRpm;
  int expected;
};
class AutomaticGearTest : public ::testing::TestWithParam<GearCase> {};

TEST_P(AutomaticGearTest, ShiftsByRoadSpeedRpm) {
  GearboxSettings d;  // reverse 0, neutral 1, forward 2..7
  EXPECT_EQ(automaticGear(d, GetParam().gear, GetParam().roadRpm), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Gears, AutomaticGearTest,
                         ::testing::Values(GearCase{2, 2300, 3},    // up above upShiftRPM
                                           GearCase{2, 1500, 2},    // stays in the band
                                           GearCase{4, 900, 3},     // down below downShiftRPM
                                           GearCase{2, 500, 2},     // no gear below the first
                                           GearCase{7, 2590, 7},    // no gear above the last
                                           GearCase{1, 3000, 1},    // neutral is left alone
                                           GearCase{0, 2500, 0}));  // the only reverse gear

struct ReverseCase {
  int gear;
  float velo, throttle, brake;
  int expected;
};
class AutoReverseTest : public ::testing::TestWithParam<ReverseCase> {};

TEST_P(AutoReverseTest, SelectsByPedalAtWalkingPace) {
  GearboxSettings d;
  const ReverseCase& c = GetParam();
  EXPECT_EQ(autoReverseGear(d, c.gear, c.velo, c.throttle, c.brake), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Pedals, AutoReverseTest,
                         ::testing::Values(ReverseCase{2, 0.0f, 0, 1, 0},     // brake at rest: reverse
                                           ReverseCase{2, 0.5f, 0, 1, 0},     // 0.5 m/s still counts
                                           ReverseCase{2, 0.6f, 0, 1, -1},    // faster: just brakes
                                           ReverseCase{0, -0.3f, 1, 0, 2},    // throttle in reverse: first gear
                                           ReverseCase{1, 0.0f, 1, 0, 2},     // throttle in neutral
                                           ReverseCase{5, 0.2f, 1, 0, 2},     // throttle stopped in 4th
                                           ReverseCase{0, -2.0f, 1, 0, -1},   // reversing fast: throttle brakes
                                           ReverseCase{2, 0.0f, 1, 1, -1},    // both pedals: no change
                                           ReverseCase{0, 0.0f, 0, 1, -1}));  // already in reverse

TEST(AutoReverse, OnlyWithAutomaticGearsAndAutoReverse) {
  GearboxSettings d;
  d.autoReverse = false;
  EXPECT_EQ(autoReverseGear(d, 2, 0, 0, 1), -1);
  d.autoReverse = true;
  d.automatic = false;
  EXPECT_EQ(autoReverseGear(d, 2, 0, 0, 1), -1);
}

TEST(GearTarget, RangeAndManualClutch) {
  GearboxSettings d;
  EXPECT_FALSE(acceptsGearTarget(d, -1, true, 0));
  EXPECT_FALSE(acceptsGearTarget(d, d.lastGear() + 1, true, 0));
  EXPECT_TRUE(acceptsGearTarget(d, 0, true, 1));
  EXPECT_TRUE(acceptsGearTarget(d, d.lastGear(), true, 1));
  EXPECT_FALSE(acceptsGearTarget(d, 3, false, 1)) << "a manual clutch must be fully open";
  EXPECT_TRUE(acceptsGearTarget(d, 3, false, 0));
}

// Scene values no truck can have become workable ones, and the log says which.
TEST(DrivetrainSettings, OutOfRangeValuesAreReplaced) {
  Drivetrain d;
  d.finalDriveRatio = -1e9f;
  d.maxRPM = NAN;
  d.engineInertia = 0;
  d.gearRatios = {-5, 0, INFINITY, 2};
  std::string note = sanitizeDrivetrain(d);
  EXPECT_NE(note.find("finalDriveRatio"), std::string::npos);
  EXPECT_NE(note.find("maxRPM"), std::string::npos);
  EXPECT_NE(note.find("gearRatios"), std::string::npos);
  EXPECT_GT(d.finalDriveRatio, 0);
  EXPECT_GT(d.maxRPM, d.minRPM);
  EXPECT_GT(d.engineInertia, 0);
  for (float r : d.gearRatios) EXPECT_TRUE(std::isfinite(r));
  Drivetrain fine;
  EXPECT_EQ(sanitizeDrivetrain(fine), "") << "the defaults are in range";
}

TEST(GroundSurface, TableOfGripRollingAndStaticFriction) {
  struct Row {
    GroundSurface::Kind kind;
    float grip, rolling, stat;
  };
  for (Row r : {Row{GroundSurface::track, 1, 0.018f, 1}, Row{GroundSurface::grass, 0.6f, 0.05f, 0.6f},
                Row{GroundSurface::sand, 0.6f, 0.15f, 0.8f}, Row{GroundSurface::offroad, 0.6f, 0.05f, 0.9f}}) {
    SurfaceFriction f = GroundSurface::frictionOf(r.kind);
    EXPECT_FLOAT_EQ(f.grip, r.grip) << r.kind;
    EXPECT_FLOAT_EQ(f.rollingFriction, r.rolling) << r.kind;
    EXPECT_FLOAT_EQ(f.staticFriction, r.stat) << r.kind;
  }
}

}  // namespace
}  // namespace zb::test
