// The shipped truck on flat test ground, driven by a scripted controller: engine and gears,
// wheelspin at full throttle, brakes, auto-reverse, steering, the shift-request rules, the input
// poll, standing still, walls, repeatability, surfaces, the driving assists, the controller
// set-up and scene values out of range.
#include <algorithm>
#include <cmath>

#include "platform/vehicle/powertrain.h"
#include "tests/platform/vehicle/vehicle_fixture.h"

namespace zb::test {
namespace {

std::string setOn(const std::string& component, const std::string& field, const std::string& value) {
  return "[[set]]\nobject = \"Truck/Body\"\ncomponent = \"" + component + "\"\n" + field + " = " + value + "\n";
}

// The truck geared as a road tractor (the shipped truck is geared for yards) and without its
// yard governors: the gearbox, the limiter and the assists at road speeds.
std::string roadGearing() {
  return setOn("Drivetrain", "finalDriveRatio", "6.0") + setOn("Drivetrain", "maxTorque", "1500") +
         setOn("Drivetrain", "clutchMaxTorque", "3600") + setOn("VehiclePhysics", "maxSpeed", "0") +
         setOn("VehiclePhysics", "maxReverseSpeed", "0");
}

// Whether some wheel on the ground spins or slides against it by more than half its speed.
bool wheelSlipping(VehiclePhysics& t) {
  for (const WheelState& w : t.wheels())
    if (w.grounded && std::fabs(w.slipRatio) > 0.5f) return true;
  return false;
}

TEST(Driving, FullThrottleShiftsUpThroughTheGearsToATopSpeed) {
  VehicleWorld w;
  WorldOptions o;
  o.length = 1200;
  o.sets = roadGearing();
  ASSERT_TRUE(w.load(o));
  Drivetrain& d = w.drivetrain();
  w.driver().next.throttleInput = 1;
  std::vector<int> gears;
  float lastSpeed = 0, maxRpm = 0;
  for (int s = 0; s < 30; ++s) {
    w.seconds(1);
    if (gears.empty() || gears.back() != d.gear) gears.push_back(d.gear);
    if (s < 8) {
      EXPECT_GT(d.velo, lastSpeed) << "still accelerating at " << s + 1 << " s";
    }
    lastSpeed = d.velo;
    maxRpm = std::max(maxRpm, d.rpm);
  }
  EXPECT_TRUE(std::is_sorted(gears.begin(), gears.end())) << "gears only go up under full throttle";
  EXPECT_EQ(gears.back(), d.lastGear());
  EXPECT_GE(gears.size(), 5u);
  // About 96 km/h at the red line in top gear, held there by the rev limiter.
  EXPECT_GT(d.velo, 24);
  EXPECT_LT(d.velo, 30);
  EXPECT_LE(maxRpm, d.maxRPM + 1) << "the limiter cuts fuel before the red line";
  EXPECT_NEAR(d.wheelTireVelo, d.velo, 0.3f) << "no wheelspin at top speed";
  EXPECT_EQ(d.clutchPosition, 1);
}

// The shipped truck at full throttle from rest in first on dry asphalt: the driven tyres keep
// within a few percent of the body's speed, and the engine under its red line.
TEST(Driving, FullThrottleFromRestBarelySpinsTheDrivenWheels) {
  VehicleWorld w;
  ASSERT_TRUE(w.load());
  Drivetrain& d = w.drivetrain();
  w.driver().next.throttleInput = 1;
  float worst = 0, maxRpm = 0;
  for (int i = 0; i < 60 * 6; ++i) {
    w.frame();
    if (d.velo > 0.5f) worst = std::max(worst, (d.wheelTireVelo - d.velo) / d.velo);
    maxRpm = std::max(maxRpm, d.rpm);
  }
  EXPECT_EQ(d.gear, d.firstForwardGear());
  EXPECT_GT(d.velo, 5);
  EXPECT_LT(worst, 0.05f) << "the driven tyres ran ahead of the truck";
  EXPECT_LE(maxRpm, d.maxRPM);
}

TEST(Driving, BrakingStopsTheTruckAndItStaysStopped) {
  VehicleWorld w;
  WorldOptions o;
  o.sets = setOn("Drivetrain", "autoReverse", "false") + roadGearing();
  ASSERT_TRUE(w.load(o));
  // Without auto-reverse nothing takes the box out of neutral: the driver selects first gear.
  w.driver().holdGear = false;
  w.driver().next.targetGear = w.drivetrain().firstForwardGear();
  w.frame();
  w.driver().holdGear = true;
  w.driver().next.throttleInput = 1;
  w.seconds(6);
  ASSERT_GT(w.speed(), 14);
  float from = w.position().z;
  w.driver().next.throttleInput = 0;
  w.driver().next.brakeInput = 1;
  w.seconds(3);
  EXPECT_LT(std::fabs(w.speed()), 0.05f);
  EXPECT_LT(w.position().z - from, 30) << "stopping distance";
  Vec3 stopped = w.position();
  w.seconds(3);
  EXPECT_LT((w.position() - stopped).length(), 0.01f);
  EXPECT_EQ(w.drivetrain().clutchPosition, 0) << "the automatic clutch opens at idle speed";
  EXPECT_NEAR(w.drivetrain().rpm, w.drivetrain().minRPM, 30);
}

TEST(Driving, BrakeAtAStandstillReversesAndThrottleThenBrakes) {
  VehicleWorld w;
  ASSERT_TRUE(w.load());
  Drivetrain& d = w.drivetrain();
  w.driver().next.brakeInput = 1;
  w.seconds(3);
  EXPECT_LT(d.gear, d.neutral);
  EXPECT_EQ(d.gear, d.firstReverseGear());
  EXPECT_LT(d.velo, -1.5f);
  EXPECT_LT(w.position().z, -1);
  EXPECT_GT(w.driver().throttle, 0) << "the brake pedal drives backwards";
  EXPECT_EQ(w.driver().brake, 0);

  w.driver().next.brakeInput = 0;
  w.driver().next.throttleInput = 1;
  float before = d.velo;
  w.seconds(0.3f);
  EXPECT_GT(d.velo, before) << "throttle while reversing slows the truck";
  EXPECT_LT(d.velo, 0);
  EXPECT_EQ(w.driver().throttle, 0);
  EXPECT_GT(w.driver().brake, 0);
  w.seconds(4);
  EXPECT_GE(d.gear, d.firstForwardGear()) << "stopped with throttle: first forward gear";
  EXPECT_GT(d.velo, 1);
}

struct SteerCase {
  float steer;
  float side;  // expected sign of the sideways travel and heading
};
class SteeringTest : public ::testing::TestWithParam<SteerCase> {};

TEST_P(SteeringTest, PositiveSteeringTurnsRight) {
  VehicleWorld w;
  ASSERT_TRUE(w.load());
  w.driver().next.throttleInput = 0.4f;
  w.driver().next.steerInput = GetParam().steer;
  w.seconds(4);
  float side = GetParam().side;
  EXPECT_GT(w.position().x * side, 1);
  EXPECT_GT(w.body().forward().x * side, 0.3f);
  // The front wheels turn by steering x their axle's maximum angle (the input is clamped).
  float expected = std::clamp(GetParam().steer, -1.0f, 1.0f) * w.truck().axles[0].maxSteeringAngle;
  EXPECT_FLOAT_EQ(w.truck().wheels()[0].steerDeg, expected);
  EXPECT_FLOAT_EQ(w.truck().wheels()[2].steerDeg, 0) << "the rear axle does not steer";
  EXPECT_FLOAT_EQ(w.driver().steering, std::clamp(GetParam().steer, -1.0f, 1.0f));
}

INSTANTIATE_TEST_SUITE_P(Sides, SteeringTest,
                         ::testing::Values(SteerCase{1, 1}, SteerCase{-1, -1}, SteerCase{0.5f, 1}, SteerCase{-3, -1}));

struct TargetCase {
  const char* name;
  bool autoClutch;
  float clutchInput;
  int target;  // -99: one past the last gear
  bool taken;
};
class GearTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(GearTargetTest, ShiftRequestRules) {
  const TargetCase& c = GetParam();
  VehicleWorld w;
  WorldOptions o;
  o.sets = setOn("Drivetrain", "automatic", "false") + setOn("Drivetrain", "autoClutch", c.autoClutch ? "true" : "false");
  ASSERT_TRUE(w.load(o));
  Drivetrain& d = w.drivetrain();
  int target = c.target == -99 ? d.lastGear() + 1 : c.target;
  w.driver().next.clutchInput = c.clutchInput;
  w.seconds(0.2f);
  if (!c.autoClutch) {
    EXPECT_FLOAT_EQ(d.clutchPosition, 1 - c.clutchInput) << "the pedal holds a manual clutch";
  }
  int before = d.gear;
  w.driver().holdGear = false;
  w.driver().next.targetGear = target;
  w.frame();
  EXPECT_EQ(d.changingGear, c.taken);
  w.seconds(1);
  EXPECT_EQ(d.gear, c.taken ? target : before);
}

INSTANTIATE_TEST_SUITE_P(Rules, GearTargetTest,
                         ::testing::Values(TargetCase{"BelowZero", true, 0, -1, false},
                                           TargetCase{"AboveLast", true, 0, -99, false},
                                           TargetCase{"ManualClutchEngaged", false, 0, 3, false},
                                           TargetCase{"ManualClutchHalfway", false, 0.5f, 3, false},
                                           TargetCase{"ManualClutchOpen", false, 1, 3, true},
                                           TargetCase{"AutomaticClutch", true, 0, 3, true},
                                           TargetCase{"Reverse", true, 0, 0, true}),
                         [](const ::testing::TestParamInfo<TargetCase>& i) { return std::string(i.param.name); });

TEST(Driving, AGearChangeUnderWayIsNotInterrupted) {
  VehicleWorld w;
  WorldOptions o;
  o.sets = setOn("Drivetrain", "automatic", "false");
  ASSERT_TRUE(w.load(o));
  w.driver().holdGear = false;
  w.driver().next.targetGear = 3;
  w.frame();
  ASSERT_TRUE(w.drivetrain().changingGear);
  w.driver().next.targetGear = 5;
  w.frame();
  w.driver().holdGear = true;
  w.seconds(1);
  EXPECT_EQ(w.drivetrain().gear, 3);
}

TEST(Driving, GetInputIsCalledOncePerFrame) {
  VehicleWorld w;
  ASSERT_TRUE(w.load());
  ScriptedDriver& d = w.driver();
  int before = d.calls;
  w.game.frames(90);  // 75 physics steps: some frames have none, none has two
  EXPECT_EQ(d.calls - before, 90);
  for (size_t i = 1; i < d.callFrames.size(); ++i) EXPECT_EQ(d.callFrames[i], d.callFrames[i - 1] + 1);
}

struct RestCase {
  const char* name;
  float slope;
  float handbrake;
};
class StandingTest : public ::testing::TestWithParam<RestCase> {};

TEST_P(StandingTest, NoCreepNoJitter) {
  VehicleWorld w;
  WorldOptions o;
  o.slopeDeg = GetParam().slope;
  ASSERT_TRUE(w.load(o));
  w.driver().next.handbrakeInput = GetParam().handbrake;
  w.seconds(2);  // settles on its springs
  Vec3 start = w.position();
  float maxSpeed = 0, maxTurn = 0;
  for (int i = 0; i < 600; ++i) {
    w.frame();
    maxSpeed = std::max(maxSpeed, w.rigidbody().velocity().length());
    maxTurn = std::max(maxTurn, w.rigidbody().angularVelocity().length());
  }
  EXPECT_LT((w.position() - start).length(), 0.005f) << "moved over 10 s";
  EXPECT_LT(maxSpeed, 0.01f);
  EXPECT_LT(maxTurn, 0.01f);
  EXPECT_TRUE(w.truck().holding());
}

INSTANTIATE_TEST_SUITE_P(Ground, StandingTest,
                         ::testing::Values(RestCase{"LevelHandbrake", 0, 1}, RestCase{"LevelNoPedals", 0, 0},
                                           RestCase{"SlopeHandbrake", 3, 1}, RestCase{"SlopeDownhillHandbrake", -3, 1}),
                         [](const ::testing::TestParamInfo<RestCase>& i) { return std::string(i.param.name); });

TEST(Driving, TopSpeedIntoAThinWallDoesNotPassThrough) {
  VehicleWorld w;
  WorldOptions o;
  o.length = 600;
  o.extra = "[[object]]\nname = \"Wall\"\nposition = [0, 2, 420]\nscale = [30, 4, 0.1]\n"
            "[[object.component]]\ntype = \"BoxCollider\"\n";
  o.sets = roadGearing();
  ASSERT_TRUE(w.load(o));
  w.driver().next.throttleInput = 1;
  float fastest = 0;
  for (int i = 0; i < 60 * 25; ++i) {
    w.frame();
    if (w.reporter().contacts.empty()) fastest = std::max(fastest, w.speed());
  }
  EXPECT_GT(fastest, 25) << "reached the wall at top speed";
  ASSERT_FALSE(w.reporter().contacts.empty());
  EXPECT_EQ(w.reporter().contacts.front(), "Wall");
  EXPECT_LT(w.position().z + 3.2f, 420.1f) << "the truck's front is still before the wall";
}

// One scripted run: throttle, a turn, a brake, a reverse; returns the final pose.
void scriptedRun(VehicleWorld& w) {
  ScriptedDriver& d = w.driver();
  d.next.throttleInput = 1;
  w.seconds(4);
  d.next.steerInput = 0.6f;
  w.seconds(2);
  d.next.throttleInput = 0;
  d.next.brakeInput = 1;
  d.next.steerInput = -0.3f;
  w.seconds(4);
  d.next.handbrakeInput = 1;
  w.seconds(1);
}

TEST(Driving, TheSameInputsGiveTheSameRun) {
  VehicleWorld a, b;
  ASSERT_TRUE(a.load());
  ASSERT_TRUE(b.load());
  scriptedRun(a);
  scriptedRun(b);
  Vec3 pa = a.position(), pb = b.position();
  Quat qa = a.body().worldRotation(), qb = b.body().worldRotation();
  EXPECT_EQ(pa, pb);
  EXPECT_TRUE(qa.x == qb.x && qa.y == qb.y && qa.z == qb.z && qa.w == qb.w);
  EXPECT_EQ(a.drivetrain().rpm, b.drivetrain().rpm);
  EXPECT_GT(pa.length(), 20) << "the run went somewhere";
}

class SurfaceTest : public ::testing::TestWithParam<const char*> {};

float distanceIn10s(const std::string& surface) {
  VehicleWorld w;
  WorldOptions o;
  o.surface = surface;
  o.sets = roadGearing();  // enough torque to find the grip's end
  if (!w.load(o)) return 0;
  w.driver().next.throttleInput = 1;
  w.seconds(10);
  return w.position().z;
}

TEST_P(SurfaceTest, SlowerThanTrack) {
  static const float track = distanceIn10s("track");
  float here = distanceIn10s(GetParam());
  EXPECT_GT(here, 20) << "it still drives";
  EXPECT_LT(here, 0.9f * track);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SurfaceTest, ::testing::Values("grass", "sand", "offroad"));

TEST(Driving, SandIsTheSlowestGround) {
  EXPECT_LT(distanceIn10s("sand"), distanceIn10s("offroad"));
  EXPECT_LT(distanceIn10s("sand"), distanceIn10s("grass"));
}

struct AssistCase {
  const char* name;
  const char* field;  // the assist's on/off setting
};
class AssistTest : public ::testing::TestWithParam<AssistCase> {};

// Runs the situation in which the assist has to act; returns how many frames its light was on
// and, through `slipping`, in how many frames a wheel slipped.
int runSituation(const std::string& assist, bool on, int* slipping) {
  VehicleWorld w;
  WorldOptions o;
  o.surface = assist == "tractionControl" ? "grass" : "track";
  o.sets = setOn("VehiclePhysics", assist, on ? "true" : "false") + roadGearing();
  if (!w.load(o)) return -1;
  ScriptedDriver& d = w.driver();
  auto flag = [&] {
    return assist == "tractionControl" ? d.TCSTriggered : assist == "antiLockBraking" ? d.ABSTriggered : d.ESPTriggered;
  };
  int lit = 0;
  *slipping = 0;
  auto run = [&](float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      w.frame();
      lit += flag() ? 1 : 0;
      *slipping += wheelSlipping(w.truck()) ? 1 : 0;
    }
  };
  d.next.throttleInput = 1;
  if (assist == "tractionControl") {
    run(4);  // pulling away on grass
    return lit;
  }
  w.seconds(6);
  if (assist == "antiLockBraking") {
    d.next.throttleInput = 0;
    d.next.brakeInput = 1;
  } else {
    d.next.throttleInput = 0;
    d.next.steerInput = 1;
    d.next.handbrakeInput = 1;
  }
  run(2);
  return lit;
}

TEST_P(AssistTest, LightRisesWhenItActsAndStaysOffWhenSwitchedOff) {
  int slipOn, slipOff;
  int on = runSituation(GetParam().field, true, &slipOn);
  int off = runSituation(GetParam().field, false, &slipOff);
  EXPECT_GT(on, 0);
  EXPECT_EQ(off, 0);
  if (std::string(GetParam().field) != "stabilityControl") {
    EXPECT_LT(slipOn, slipOff) << "the wheels slip less with the assist";
  }
}

INSTANTIATE_TEST_SUITE_P(Assists, AssistTest,
                         ::testing::Values(AssistCase{"TCS", "tractionControl"}, AssistCase{"ABS", "antiLockBraking"},
                                           AssistCase{"ESP", "stabilityControl"}),
                         [](const ::testing::TestParamInfo<AssistCase>& i) { return std::string(i.param.name); });

TEST(Driving, NoAssistLightsOnAGentleStraightRun) {
  VehicleWorld w;
  ASSERT_TRUE(w.load());
  w.driver().next.throttleInput = 0.3f;
  bool any = false;
  for (int i = 0; i < 600; ++i) {
    w.frame();
    any = any || w.driver().TCSTriggered || w.driver().ABSTriggered || w.driver().ESPTriggered;
  }
  EXPECT_FALSE(any);
  EXPECT_GT(w.speed(), 5);
}

// ---- Controller set-up at start ------------------------------------------------------------

// Stands in for the game's touch controller, which registers under this name.
class TouchStandIn : public VehicleController {
  ZB_COMPONENT_NAMED(TouchStandIn, "MobileCarController")
};

TEST(ControllerSetUp, TheNamedTouchControllerDrivesOthersAreOffInstrumentsGetIt) {
  VehicleWorld w;
  WorldOptions o;
  o.extra = "[[object]]\nname = \"Spare\"\nparent = \"Truck/Body\"\n[[object.component]]\ntype = \"VehicleController\"\n"
            "[[object]]\nname = \"Dash\"\nparent = \"Truck/Body\"\n[[object.component]]\ntype = \"TestInstrument\"\n";
  ASSERT_TRUE(w.load(o));
  Scene& s = *w.game.runtime->scene();
  auto* touch = s.find("UI/Driving")->get<ScriptedDriver>();
  EXPECT_EQ(w.truck().activeController(), touch);
  EXPECT_FALSE(s.find("Truck/Body/Spare")->get<VehicleController>()->enabled());
  EXPECT_TRUE(touch->enabled());
  EXPECT_EQ(touch->drivetrain, &w.drivetrain());
  EXPECT_EQ(s.find("Truck/Body/Dash")->get<TestInstrument>()->carController, touch);
  EXPECT_EQ(s.find("Truck/Body/Dashboard")->get<TestInstrument>()->carController, touch) << "the truck's own";
  // The touch controller really drives.
  touch->next.throttleInput = 1;
  w.seconds(2);
  EXPECT_GT(w.speed(), 2);
}

TEST(ControllerSetUp, WithoutTheNamedObjectTheFirstControllerOfTheTruckDrives) {
  VehicleWorld w;
  WorldOptions o;
  o.driverAtUI = false;
  o.extra = "[[object]]\nname = \"Seat\"\nparent = \"Truck/Body\"\n[[object.component]]\ntype = \"ScriptedDriver\"\n"
            "[[object]]\nname = \"Spare\"\nparent = \"Truck/Body\"\n[[object.component]]\ntype = \"VehicleController\"\n";
  ASSERT_TRUE(w.load(o));
  Scene& s = *w.game.runtime->scene();
  EXPECT_EQ(w.truck().activeController(), s.find("Truck/Body/Seat")->get<ScriptedDriver>());
  EXPECT_FALSE(s.find("Truck/Body/Spare")->get<VehicleController>()->enabled());
}

TEST(ControllerSetUp, WithNoControllerAtAllOneIsAdded) {
  for (bool touchRegistered : {false, true}) {
    VehicleWorld w;
    if (touchRegistered) w.game.registry.add<TouchStandIn>();
    WorldOptions o;
    o.driverAtUI = false;
    ASSERT_TRUE(w.load(o));
    Vec3 start = w.position();
    VehicleController* c = w.truck().activeController();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(&c->object(), &w.body());
    EXPECT_STREQ(c->typeName(), touchRegistered ? "MobileCarController" : "VehicleController");
    EXPECT_EQ(c->drivetrain, &w.drivetrain());
    w.seconds(1);  // the plain controller asks for nothing: the truck stands (and settles on its springs)
    Vec3 moved = w.position() - start;
    EXPECT_LT(std::hypot(moved.x, moved.z), 0.01f);
  }
}

}  // namespace
}  // namespace zb::test

namespace zb::test {
namespace {

// Scene values no truck can have: the truck still gives finite, bounded speeds, and the log
// names what was replaced.
struct BadValueCase {
  const char* name;
  std::string sets;
  bool logged;  // a replacement is reported (a feather-light body is legal, just odd)
};
class BadValues : public ::testing::TestWithParam<BadValueCase> {};

TEST_P(BadValues, GiveFiniteBoundedSpeeds) {
  VehicleWorld w;
  WorldOptions o;
  o.sets = GetParam().sets;
  ASSERT_TRUE(w.load(o));
  w.driver().next.throttleInput = 1;
  w.driver().next.steerInput = 0.5f;
  float fastest = 0;
  for (int i = 0; i < 60 * 5; ++i) {
    w.frame();
    Vec3 v = w.rigidbody().velocity();
    ASSERT_TRUE(std::isfinite(v.length()) && std::isfinite(w.drivetrain().rpm) && std::isfinite(w.position().length()))
        << GetParam().name << ", frame " << i;
    fastest = std::max(fastest, v.length());
  }
  EXPECT_LT(fastest, 60) << GetParam().name;
  EXPECT_EQ(w.game.log.contains("out-of-range values replaced"), GetParam().logged) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Scene, BadValues,
    ::testing::Values(
        BadValueCase{"TinyMass", setOn("Rigidbody", "mass", "0.001"), false},
        BadValueCase{"HugeNegativeFinalDrive", setOn("Drivetrain", "finalDriveRatio", "-1e9"), true},
        BadValueCase{"NoEngineInertiaNegativeTorque",
                     setOn("Drivetrain", "maxTorque", "-5000") + setOn("Drivetrain", "engineInertia", "0"), true},
        BadValueCase{"HugeWheel", "[[set]]\nobject = \"Truck/Body\"\ncomponent = \"VehiclePhysics\"\naxles = [{wheelRadius = 1e12, powered = true}]\n", true}),
    [](const ::testing::TestParamInfo<BadValueCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace zb::test
