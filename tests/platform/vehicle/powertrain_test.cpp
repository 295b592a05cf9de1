// The engine, clutch and gearbox rules on their own: torque curve, engine braking and rev
// limiter, the automatic clutch, automatic gears, auto-reverse and the gear targets a shift may
// take; and the surface table.
#include <gtest/gtest.h>

#include "platform/vehicle/ground_surface.h"
#include "platform/vehicle/powertrain.h"
#include "platform/vehicle/vehicle_controller.h"

namespace zb::test {
namespace {

TEST(EngineTorque, CurveRisesToItsPeakAndFallsTowardTheRedLine) {
  Drivetrain d;  // idle 700, peak 2400 N m at 1300, red line 2600
  EXPECT_NEAR(fullThrottleTorque(d, 700), 0.6f * 2400, 1);
  EXPECT_NEAR(fullThrottleTorque(d, 1300), 2400, 1);
  EXPECT_NEAR(fullThrottleTorque(d, 2600), 0.75f * 2400, 1);
  EXPECT_LT(fullThrottleTorque(d, 1000), fullThrottleTorque(d, 1300));
  EXPECT_LT(fullThrottleTorque(d, 2000), fullThrottleTorque(d, 1300));
}

TEST(EngineTorque, EngineBrakingGovernorAndRevLimiter) {
  Drivetrain d;
  EXPECT_LT(engineTorque(d, 2000, 0), 0) << "a shut throttle brakes the truck";
  EXPECT_GT(engineTorque(d, 500, 0), 0) << "below idle the governor opens the throttle";
  EXPECT_LE(engineTorque(d, 2700, 1), 0) << "no fuel past the red line, even at full throttle";
  EXPECT_NEAR(engineTorque(d, 1300, 1), 2400, 1);
}

TEST(AutoClutch, OpenAtIdleSlippingWhilePullingAwayClosedAtSpeed) {
  Drivetrain d;
  EXPECT_EQ(autoClutchTarget(d, d.minRPM, 0), 0);
  float pulling = autoClutchTarget(d, 950, 0);
  EXPECT_GT(pulling, 0);
  EXPECT_LT(pulling, 1);
  EXPECT_EQ(autoClutchTarget(d, 1500, 0), 1);
  EXPECT_EQ(autoClutchTarget(d, d.minRPM, 1500), 1) << "a turning gearbox keeps it closed (engine braking)";
}

struct GearCase {
  int gear;
  float roadRpm;
  int expected;
};
class AutomaticGearTest : public ::testing::TestWithParam<GearCase> {};

TEST_P(AutomaticGearTest, ShiftsByRoadSpeedRpm) {
  Drivetrain d;  // reverse 0, neutral 1, forward 2..7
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
  Drivetrain d;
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
  Drivetrain d;
  d.autoReverse = false;
  EXPECT_EQ(autoReverseGear(d, 2, 0, 0, 1), -1);
  d.autoReverse = true;
  d.automatic = false;
  EXPECT_EQ(autoReverseGear(d, 2, 0, 0, 1), -1);
}

TEST(GearTarget, RangeAndManualClutch) {
  Drivetrain d;
  EXPECT_FALSE(acceptsGearTarget(d, -1));
  EXPECT_FALSE(acceptsGearTarget(d, d.lastGear() + 1));
  EXPECT_TRUE(acceptsGearTarget(d, 0));
  EXPECT_TRUE(acceptsGearTarget(d, d.lastGear()));
  d.autoClutch = false;
  d.clutchPosition = 1;
  EXPECT_FALSE(acceptsGearTarget(d, 3)) << "a manual clutch must be fully open";
  d.clutchPosition = 0;
  EXPECT_TRUE(acceptsGearTarget(d, 3));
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
