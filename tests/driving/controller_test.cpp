// The touch controller's answers to the truck's poll, and the handbrake button's look.
#include <gtest/gtest.h>

#include "driving/MobileCarController.h"
#include "driving/elfreni.h"
#include "driving/steer_text.h"
#include "tests/driving/driving_fixture.h"

using namespace zb;
using namespace zb::test;

namespace {

// Five buttons side by side along the bottom edge, 100 x 100 each; gear up above gear down.
const char* kControls = R"(
[[object]]
name = "Truck"
[[object.component]]
type = "Drivetrain"
[[object.component]]
type = "FakeVehicle"
controller = "Driving"

[[object]]
name = "Gas"
[[object.component]]
type = "OverlayImage"
rect = [100, 0, 100, 100]
tint = [1, 0.5, 0.25, 1]
[[object]]
name = "Brake"
[[object.component]]
type = "OverlayImage"
rect = [300, 0, 100, 100]
[[object]]
name = "Handbrake"
[[object.component]]
type = "OverlayImage"
rect = [500, 0, 100, 100]
[[object]]
name = "GearUp"
[[object.component]]
type = "OverlayImage"
rect = [700, 100, 100, 100]
[[object]]
name = "GearDown"
[[object.component]]
type = "OverlayImage"
rect = [700, 0, 100, 100]
[[object]]
name = "Angle"
[[object.component]]
type = "OverlayText"
text = "0"

[[object]]
name = "Driving"
[[object.component]]
type = "MobileCarController"
throttleButton = { texture = "Gas" }
brakeButton = { texture = "Brake", alphaButtonDown = 0.6, alphaButtonReleased = 0.9 }
handbrakeButton = { texture = "Handbrake" }
gearUpButton = { texture = "GearUp" }
gearDownButton = { texture = "GearDown" }
volante = "Angle"
)";

// Each point is the centre of its button's rect in kControls: Gas covers x 100 to 200 and y 0 to
// 100, so 150, 50. Y grows upward here, which is why GearUp, the upper button, has the larger y.
// Move a rect in the scene and its point has to move with it. kNowhere lies outside all five
// rects.
const Vec2 kGas{150, 50}, kBrake{350, 50}, kHandbrake{550, 50}, kGearUp{750, 150}, kGearDown{750, 50};
const Vec2 kNowhere{1000, 600};

// Loads kControls once per test and runs one frame, so FakeVehicle::start has already handed the
// drivetrain to the controller when the test body begins. Tests then feed touches or change fields
// and read the answer through step.
class Controller : public ::testing::Test {
 protected:
  void SetUp() override {
    g.writeScene("controls", kControls);
    ASSERT_TRUE(g.load("controls"));
    g.frame();
    vehicle = g.get<FakeVehicle>("Truck");
    controller = g.get<MobileCarController>("Driving");
    drivetrain = g.get<Drivetrain>("Truck");
    ASSERT_TRUE(vehicle && controller && drivetrain);
  }
  // One frame with these events; returns what the poll of that frame answered.
  VehicleInputs step(const std::vector<InputEvent>& events = {}) {
    // The poll happens inside this frame, in FakeVehicle::frame, so the inputs returned already
    // reflect these events. They come back as a copy and stay valid after later steps.
    g.frame(events);
    return vehicle->last;
  }
  // The path must name an object with an OverlayImage, as the pointer is not checked.
  float alpha(const char* path) { return g.image(path)->tint.a; }

  DrivingGame g;
  FakeVehicle* vehicle = nullptr;
  MobileCarController* controller = nullptr;
  Drivetrain* drivetrain = nullptr;
};

// One frame of a case: the touches fed in, then the three pedal answers expected from that same
// frame. An empty event list means the fingers simply stay as they were.
struct PedalFrame {
  std::vector<InputEvent> events;
  float throttle, brake, handbrake;
};
struct PedalCase {
  const char* name;
  std::vector<PedalFrame> frames;
};

}  // namespace

TEST_F(Controller, PedalsReadEveryUnendedTouchOnThem) {
  // Cancelling and lifting differ by one frame. After a press on Gas, a cancel still reads
  // throttle 1 on its own frame and 0 on the next, while a lift reads 0 at once.
  const std::vector<PedalCase> cases = {
      {"two fingers on throttle and brake",
       {{{fingerDown(1, kGas.x, kGas.y), fingerDown(2, kBrake.x, kBrake.y)}, 1, 1, 0}, {{}, 1, 1, 0}}},
      {"sliding from throttle onto brake",
       {{{fingerDown(1, kGas.x, kGas.y)}, 1, 0, 0}, {{fingerMove(1, kBrake.x, kBrake.y)}, 0, 1, 0}}},
      {"a cancelled touch still holds on its frame",
       {{{fingerDown(1, kGas.x, kGas.y)}, 1, 0, 0}, {{fingerCancel(1, kGas.x, kGas.y)}, 1, 0, 0}, {{}, 0, 0, 0}}},
      {"an ended touch does not",
       {{{fingerDown(1, kGas.x, kGas.y)}, 1, 0, 0}, {{fingerUp(1, kGas.x, kGas.y)}, 0, 0, 0}}},
      {"handbrake while held, a miss presses nothing",
       {{{fingerDown(1, kHandbrake.x, kHandbrake.y), fingerDown(2, kNowhere.x, kNowhere.y)}, 0, 0, 1}}},
  };
  int finger = 0;
  for (const PedalCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t i = 0; i < c.frames.size(); ++i) {
      // Fresh finger ids per case, so cases never share a touch.
      std::vector<InputEvent> events = c.frames[i].events;
      // Shifts the copied events, not the table: in the second case finger 1 becomes 11, in the
      // third 21.
      for (InputEvent& e : events) e.finger += finger;
      VehicleInputs in = step(events);
      EXPECT_EQ(in.throttleInput, c.frames[i].throttle) << "frame " << i;
      EXPECT_EQ(in.brakeInput, c.frames[i].brake) << "frame " << i;
      EXPECT_EQ(in.handbrakeInput, c.frames[i].handbrake) << "frame " << i;
      EXPECT_EQ(in.clutchInput, 0);
      EXPECT_FALSE(in.startEngineInput);
    }
    // Lift everything before the next case.
    std::vector<InputEvent> ups;
    // The cases use only fingers 1 and 2, so lifting these two clears the screen; a case with a
    // third finger would need this bound raised. The empty step after the lifts gives the ended
    // touches a frame to disappear.
    for (int id = 1; id <= 2; ++id) ups.push_back(fingerUp(id + finger, kNowhere.x, kNowhere.y));
    step(ups);
    step();
    finger += 10;
  }
}

// Gas starts with alpha 1 in the scene yet reads 0.2 pressed and 0.3 released, so the controller's
// default alphas replace it. Brake sets its own pair, 0.6 and 0.9. Green and blue must survive,
// because only the alpha may change.
TEST_F(Controller, PressedButtonsTurnFainterAndKeepTheirColour) {
  step({fingerDown(1, kGas.x, kGas.y), fingerDown(2, kBrake.x, kBrake.y)});
  EXPECT_FLOAT_EQ(alpha("Gas"), 0.2f);
  EXPECT_FLOAT_EQ(alpha("Brake"), 0.6f) << "the scene's own pressed alpha";
  EXPECT_FLOAT_EQ(alpha("Handbrake"), 0.3f);
  Color gas = g.image("Gas")->tint;
  EXPECT_FLOAT_EQ(gas.g, 0.5f);
  EXPECT_FLOAT_EQ(gas.b, 0.25f);
  step({fingerUp(1, kGas.x, kGas.y), fingerUp(2, kBrake.x, kBrake.y)});
  EXPECT_FLOAT_EQ(alpha("Gas"), 0.3f);
  EXPECT_FLOAT_EQ(alpha("Brake"), 0.9f);
}

// The target is the current gear plus one for a tap up and minus one for a tap down, so both
// together cancel out: 3 + 1 - 1 = 3. The controller does not clamp: gear 7 asks for 8 and gear 0
// asks for -1.
TEST_F(Controller, GearTargetsFromTheCurrentGear) {
  struct Case {
    int gear;
    bool up, down;
    int target;
  };
  // Neutral is index 1: index 0 is reverse, 2 the first forward gear, 7 the top gear.
  const Case cases[] = {
      {3, true, false, 4},  {3, false, true, 2}, {3, true, true, 3}, {3, false, false, 3},
      {2, false, true, 1},  {1, false, true, 0}, {7, true, false, 8}, {0, false, true, -1},
  };
  int finger = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gear " << c.gear << " up " << c.up << " down " << c.down);
    // Set by hand for each case. FakeVehicle only records the wished gear and never shifts, so the
    // frame after a tap must answer c.gear again and not c.target.
    drivetrain->gear = c.gear;
    std::vector<InputEvent> down, up;
    if (c.up) {
      down.push_back(fingerDown(finger, kGearUp.x, kGearUp.y));
      up.push_back(fingerUp(finger, kGearUp.x, kGearUp.y));
    }
    if (c.down) {
      down.push_back(fingerDown(finger + 1, kGearDown.x, kGearDown.y));
      up.push_back(fingerUp(finger + 1, kGearDown.x, kGearDown.y));
    }
    EXPECT_EQ(step(down).targetGear, c.target);
    EXPECT_FLOAT_EQ(alpha("GearUp"), c.up ? 0.2f : 0.3f);
    EXPECT_FLOAT_EQ(alpha("GearDown"), c.down ? 0.2f : 0.3f);
    // Holding the finger does not repeat; the pressed look stays while the finger does.
    EXPECT_EQ(step().targetGear, c.gear);
    EXPECT_FLOAT_EQ(alpha("GearUp"), c.up ? 0.2f : 0.3f);
    step(up);
    EXPECT_FLOAT_EQ(alpha("GearUp"), 0.3f);
    EXPECT_FLOAT_EQ(alpha("GearDown"), 0.3f);
    // Each case may use two ids, finger for up and finger + 1 for down, so stepping by two keeps
    // the ids unique.
    finger += 2;
  }
}

TEST_F(Controller, WithoutADrivetrainNoGearIsWished) {
  // Cleared only after SetUp's frame, since FakeVehicle::start fills this field.
  controller->drivetrain = nullptr;
  EXPECT_EQ(step({fingerDown(1, kGearUp.x, kGearUp.y)}).targetGear, -1);
  EXPECT_EQ(step().targetGear, -1);
}

TEST_F(Controller, SteeringFromTheWheelText) {
  struct Case {
    const char* text;
    float steer;
  };
  // The steering input is the angle divided by -500: 250 gives -0.5 and -12.5 gives 0.025. Spaces
  // around the number are accepted, but trailing letters void the whole text, so "12abc" is 0 and
  // not -0.024.
  const Case cases[] = {
      {"250", -0.5f}, {"-500", 1.0f}, {"0", 0.0f},   {"-12.5", 0.025f}, {" 100 ", -0.2f},
      // Not a number: straight wheels.
      {"", 0.0f},     {"abc", 0.0f},  {"12abc", 0.0f}, {"nan", 0.0f},    {"inf", 0.0f},
  };
  auto* angle = g.get<OverlayText>("Angle");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    angle->text = c.text;
    EXPECT_FLOAT_EQ(step().steerInput, c.steer);
  }
  controller->volante = nullptr;
  // With the wheel text still attached this would steer -0.5, so an answer of 0 shows that the
  // missing reference decides.
  angle->text = "250";
  EXPECT_EQ(step().steerInput, 0) << "no wheel text: straight";
}

// The text must parse back to the identical float, hence the exact comparison. Tiny values such as
// 1e-7 are included because common short formats would write them with an exponent. Negative zero
// loses its sign.
TEST(SteerText, WritesPlainDecimalsThatReadBackExactly) {
  EXPECT_EQ(angleText(250), "250");
  EXPECT_EQ(angleText(-12.5f), "-12.5");
  EXPECT_EQ(angleText(-0.0f), "0");
  for (float a : {0.1f, -499.99f, 1e-7f, 123.456f, -500.0f, 3.0e-3f}) {
    std::string t = angleText(a);
    SCOPED_TRACE(t);
    EXPECT_EQ(t.find_first_of("eE"), std::string::npos) << "no exponent";
    // Starts at a value that is not among the samples, so a parse that reports success without
    // writing its result is caught.
    float back = 1;
    ASSERT_TRUE(parseAngleText(t, &back));
    EXPECT_EQ(back, a);
  }
}

namespace {

// Starts in the off state, with the "off" picture and the lamp hidden, so the cases that expect
// off also show that nothing switched it on along the way.
const char* kHandbrakeScene = R"(
[[object]]
name = "Handbrake"
[[object.component]]
type = "OverlayImage"
rect = [500, 0, 100, 100]
picture = "off"
[[object.component]]
type = "elfreni"
elfrenion = "on"
elfrenioff = "off"
far = "Lamp"
[[object]]
name = "Lamp"
shown = false
)";

}  // namespace

// Where a touch begins and where it ends both count. Sliding off before lifting leaves the
// handbrake on, and sliding onto it from elsewhere changes nothing. In the last case finger 1 ends
// and finger 2 begins on it in one frame; the later event wins, so it stays on.
TEST(Handbrake, OnFromABeginToAnEndOnIt) {
  struct Case {
    const char* name;
    std::vector<std::vector<InputEvent>> frames;
    bool on;
  };
  const Vec2 on{550, 50}, off{900, 50};
  const std::vector<Case> cases = {
      {"a touch begins on it", {{fingerDown(1, on.x, on.y)}}, true},
      {"begins on it, ends elsewhere", {{fingerDown(1, on.x, on.y)}, {fingerMove(1, off.x, off.y)}, {fingerUp(1, off.x, off.y)}}, true},
      {"begins and ends on it", {{fingerDown(1, on.x, on.y)}, {fingerUp(1, on.x, on.y)}}, false},
      {"a touch that misses", {{fingerDown(1, off.x, off.y)}, {fingerUp(1, off.x, off.y)}}, false},
      {"begins elsewhere, ends on it", {{fingerDown(1, off.x, off.y)}, {fingerMove(1, on.x, on.y)}, {fingerUp(1, on.x, on.y)}}, false},
      {"the last qualifying touch decides",
       {{fingerDown(1, on.x, on.y)}, {fingerUp(1, on.x, on.y), fingerDown(2, on.x, on.y)}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new game for each case, because the on state outlives the touch and would leak into the
    // next one.
    DrivingGame g;
    g.addPicture("on");
    g.addPicture("off");
    g.writeScene("hb", kHandbrakeScene);
    ASSERT_TRUE(g.load("hb"));
    g.frame();
    for (const auto& events : c.frames) g.frame(events);
    // Two frames without events: the look must hold once the touches are gone, not just on the
    // frame that set it.
    g.frames(2);
    EXPECT_EQ(g.image("Handbrake")->picture->name, c.on ? "on" : "off");
    EXPECT_EQ(g.find("Lamp")->shownSelf(), c.on);
  }
}
