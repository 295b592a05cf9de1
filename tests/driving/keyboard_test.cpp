// Desktop keys through the shipped in-level controls: each key presses its own on-screen control,
// and the real controller and wheel turn those touches into the truck's inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "driving/KeyboardDriver.h"
#include "driving/MobileCarController.h"
#include "driving/kontrolmobile.h"
#include "tests/driving/driving_fixture.h"

using namespace zb;
using namespace zb::test;

namespace {

// Gear 3 is the baseline for the gear checks: one tap up must wish for 4, one tap down for 2, and
// no tap for 3. The vehicle's controller lives inside the included part, hence the path through
// UI.
const char* kLevel = R"(
[[object]]
name = "Truck"
[[object.component]]
type = "Drivetrain"
gear = 3
[[object.component]]
type = "FakeVehicle"
controller = "UI/Driving"

[[object]]
include = "parts/level_ui"
name = "UI"
)";

// Sends key and stick events into the shipped controls and reads both ends of the chain: the
// truck's polled inputs, and the touches the keyboard driver puts into the runtime's input.
class Keys : public ::testing::Test {
 protected:
  void SetUp() override {
    g.addPicture("handbrake_on");
    g.addPicture("handbrake_off");
    g.copyShippedPart("parts/level_ui");
    g.writeScene("level", kLevel);
    ASSERT_TRUE(g.load("level"));
    g.frame();
    vehicle = g.get<FakeVehicle>("Truck");
    wheel = g.get<kontrolmobile>("UI/Controls/Wheel");
    ASSERT_TRUE(vehicle && wheel && g.get<MobileCarController>("UI/Driving"));
  }
  VehicleInputs step(const std::vector<InputEvent>& events = {}) {
    g.frame(events);
    return vehicle->last;
  }
  // Within this class the name hides the fixture's free function that builds a touch event. It
  // looks only at the finger's id and not at its phase, so an ended touch counts for as long as it
  // is still listed. That is why tests run another step after a key is released.
  bool fingerDown(int id) {
    for (const Touch& t : g.runtime->input().touches)
      if (t.fingerId == id) return true;
    return false;
  }

  DrivingGame g;
  FakeVehicle* vehicle = nullptr;
  kontrolmobile* wheel = nullptr;
};

}  // namespace

// Y grows upward, so the upper half begins at panel.y + height / 2 and the lower half at panel.y.
// Together the two areas cover the panel with no gap and no overlap.
TEST_F(Keys, GearPanelHalvesAreItsTouchAreas) {
  Rect panel = g.image("UI/Controls/Gear")->drawnRect();
  Rect upper = g.image("UI/Controls/GearUp")->drawnRect();
  Rect lower = g.image("UI/Controls/GearDown")->drawnRect();
  EXPECT_NEAR(panel.x, 1088.96, 0.01);  // the gear role's place at 1280 x 720
  EXPECT_EQ(upper, Rect(panel.x, panel.y + panel.height / 2, panel.width, panel.height / 2));
  EXPECT_EQ(lower, Rect(panel.x, panel.y, panel.width, panel.height / 2));
}

// Each row names the one input its key may raise, as a pointer to member, so a single loop can
// check that this input is 1 and the other two are 0.
TEST_F(Keys, PedalsAndHandbrakeHeldWhileTheirKeysAre) {
  struct Case {
    const char* key;
    const char* image;
    float VehicleInputs::*input;
  };
  const Case cases[] = {
      {"Up", "UI/Controls/Gas", &VehicleInputs::throttleInput},
      {"W", "UI/Controls/Gas", &VehicleInputs::throttleInput},
      {"Down", "UI/Controls/Brake", &VehicleInputs::brakeInput},
      {"S", "UI/Controls/Brake", &VehicleInputs::brakeInput},
      {"Space", "UI/Controls/Handbrake", &VehicleInputs::handbrakeInput},
  };
  float VehicleInputs::*all[] = {&VehicleInputs::throttleInput, &VehicleInputs::brakeInput,
                                 &VehicleInputs::handbrakeInput};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    step({keyDown(c.key)});
    VehicleInputs in = step();
    for (auto m : all) EXPECT_EQ(in.*m, m == c.input ? 1 : 0) << "only its own control is pressed";
    EXPECT_EQ(in.targetGear, 3) << "no gear tapped on the way";
    // The shipped controls come up full when pressed and stand a little faint when released.
    EXPECT_FLOAT_EQ(g.image(c.image)->tint.a, 1.0f);
    step({keyUp(c.key)});
    in = step();
    EXPECT_EQ(in.*c.input, 0);
    // Released controls must lie from 0.8 up to, but not including, 0.9: visibly fainter than
    // pressed, yet still easy to see.
    EXPECT_LT(g.image(c.image)->tint.a, 0.9f);
    EXPECT_GE(g.image(c.image)->tint.a, 0.8f);
  }
}

// Space has to reach the handbrake as a touch that both begins and ends on it, since the picture
// and the lamp switch on with the beginning and off with the end.
TEST_F(Keys, SpaceWorksTheHandbrakeLook) {
  step({keyDown("Space")});
  EXPECT_EQ(g.image("UI/Controls/Handbrake")->picture->name, "handbrake_on");
  EXPECT_TRUE(g.find("UI/Controls/HandbrakeLamp")->shownSelf());
  step({keyUp("Space")});
  step();
  EXPECT_EQ(g.image("UI/Controls/Handbrake")->picture->name, "handbrake_off");
  EXPECT_FALSE(g.find("UI/Controls/HandbrakeLamp")->shownSelf());
}

// The tap is answered on the very frame of the key press. FakeVehicle never shifts, so the wish
// returns to the drivetrain's gear 3 on the next frame, whether the key is held or released.
TEST_F(Keys, GearKeysTapOnce) {
  struct Case {
    const char* key;
    int target;
  };
  for (const Case& c : {Case{"E", 4}, Case{"PageUp", 4}, Case{"Q", 2}, Case{"PageDown", 2}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(step({keyDown(c.key)}).targetGear, c.target);
    EXPECT_EQ(step().targetGear, 3) << "holding the key does not repeat";
    step({keyUp(c.key)});
    EXPECT_EQ(step().targetGear, 3);
  }
}

TEST_F(Keys, ArrowsTurnTheWheelWhichSpringsBack) {
  for (const char* key : {"Left", "D"}) {
    SCOPED_TRACE(key);
    // Folds both directions into one set of checks: left makes the angle positive and the steering
    // input negative, right the reverse. Multiplied by dir, either key must pass the same bounds.
    float dir = std::string(key) == "Left" ? 1 : -1;
    step({keyDown(key)});
    for (int i = 0; i < 30; ++i) step();
    EXPECT_TRUE(wheel->wheelBeingHeld);
    EXPECT_GT(wheel->angle * dir, 100) << "half a second of turning";
    // The two bounds agree, because the input is the angle divided by -500: 100 degrees gives
    // -0.2.
    EXPECT_LT(step().steerInput * dir, -0.2f) << "left is a negative steering input";
    step({keyUp(key)});
    step();
    EXPECT_FALSE(fingerDown(KeyboardDriver::kWheelFinger));
    float released = wheel->angle;
    // Two seconds at 60 frames a second, time enough for the wheel to come back to exactly 0 and
    // not merely near it.
    for (int i = 0; i < 120; ++i) step();
    EXPECT_EQ(wheel->angle, 0) << "from " << released;
    EXPECT_EQ(step().steerInput, 0);
  }
}

TEST_F(Keys, ArrowsHoldTheSteeringButtonsInTheWheelsPlace) {
  // Changed after the level has loaded, so the step that follows lets the controls pick up the new
  // mode before any key arrives.
  g.memoryPrefs.setString("steering", "buttons");
  step();
  for (const char* key : {"A", "Right"}) {
    SCOPED_TRACE(key);
    float dir = std::string(key) == "A" ? 1 : -1;
    int finger = dir > 0 ? KeyboardDriver::kSteerLeftFinger : KeyboardDriver::kSteerRightFinger;
    step({keyDown(key)});
    for (int i = 0; i < 30; ++i) step();
    EXPECT_TRUE(fingerDown(finger));
    EXPECT_FALSE(fingerDown(KeyboardDriver::kWheelFinger)) << "the hidden wheel is not grabbed";
    EXPECT_LT(step().steerInput * dir, -0.2f) << "left is a negative steering input";
    step({keyUp(key)});
    for (int i = 0; i < 120; ++i) step();
    EXPECT_FALSE(fingerDown(finger));
    EXPECT_EQ(step().steerInput, 0);
  }
}

// Both keys go down while their controls are hidden, and no new key event is sent later. The
// finger that appears once they are shown must therefore come from the remembered held key.
TEST_F(Keys, HiddenControlsTakeNoKeys) {
  g.find("UI/Controls")->setShown(false);
  step({keyDown("Up"), keyDown("Left")});
  VehicleInputs in = step();
  EXPECT_EQ(in.throttleInput, 0);
  EXPECT_FALSE(fingerDown(KeyboardDriver::kThrottleFinger));
  EXPECT_FALSE(fingerDown(KeyboardDriver::kWheelFinger));
  // Shown again while the key is still held, the finger goes down.
  g.find("UI/Controls")->setShown(true);
  step();
  EXPECT_EQ(step().throttleInput, 1);
}

namespace {

// The lean runs from -1, full left, to 1, full right.
InputEvent stick(float lean) {
  InputEvent e;
  e.type = InputEvent::Stick;
  e.amount = lean;
  return e;
}

}  // namespace

// The target angle is -500 times the lean, so 0.5 settles at -250. The cases follow on from each
// other without a reset, and each starts from the angle the last one reached. The longest way is
// 500 degrees, about 75 frames at 400 degrees a second, so 150 frames are ample.
TEST_F(Keys, TheStickTurnsTheWheelToItsLeanAtTheKeysSpeed) {
  // Lean -> the wheel's angle once it has caught up (a right lean turns it clockwise).
  const std::pair<float, float> cases[] = {{1, -500}, {0.5f, -250}, {-0.25f, 125}, {-1, 500}};
  for (auto [lean, angle] : cases) {
    SCOPED_TRACE(lean);
    step({stick(lean)});
    float before = wheel->angle;
    step();
    // 400 degrees a second of finger at the middle sensitivity, one frame of it at most.
    EXPECT_LE(std::fabs(wheel->angle - before), 400.0f / 60 + 0.5f) << "no jump to the target";
    for (int i = 0; i < 150; ++i) step();
    EXPECT_TRUE(wheel->wheelBeingHeld);
    EXPECT_NEAR(wheel->angle, angle, 1) << "held at the stick's angle, not driven to full lock";
  }
  step({stick(0)});
  step();
  EXPECT_FALSE(fingerDown(KeyboardDriver::kWheelFinger)) << "back in its dead zone the stick lets go";
  for (int i = 0; i < 120; ++i) step();
  EXPECT_EQ(wheel->angle, 0) << "and the wheel springs back";
}

// From -250 to full lock at 500 is 750 degrees, about 113 frames at 400 degrees a second, and the
// same on the way back; 150 frames cover either. No new stick event is sent after the key is
// released, so the last lean has to be remembered.
TEST_F(Keys, AKeyOverridesTheStickAndLettingGoHandsTheWheelBack) {
  step({stick(0.5f)});
  for (int i = 0; i < 60; ++i) step();
  step({keyDown("Left")});
  for (int i = 0; i < 150; ++i) step();
  EXPECT_EQ(wheel->angle, 500) << "the key turns the wheel its way, to full lock";
  step({keyUp("Left")});
  for (int i = 0; i < 150; ++i) step();
  EXPECT_NEAR(wheel->angle, -250, 1) << "the stick, still leaning, takes it back to its angle";
}

TEST_F(Keys, TheStickPastHalfHoldsASteeringButton) {
  g.memoryPrefs.setString("steering", "buttons");
  step();
  // Lean -> which button's finger is down after it (a gap between press and release).
  struct Case {
    float lean;
    bool left, right;
  };
  // The order matters, because 0.45 means different things by what came before: after 0.6 it keeps
  // the right button held, but -0.45 after a released stick presses nothing. Pressing thus takes
  // more lean than holding, which stops a stick resting near the limit from flickering.
  const Case cases[] = {{0.3f, false, false}, {0.6f, false, true}, {0.45f, false, true}, {0.35f, false, false},
                        {-0.45f, false, false}, {-0.9f, true, false}, {0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lean);
    step({stick(c.lean)});
    step();
    EXPECT_EQ(fingerDown(KeyboardDriver::kSteerLeftFinger), c.left);
    EXPECT_EQ(fingerDown(KeyboardDriver::kSteerRightFinger), c.right);
    EXPECT_FALSE(fingerDown(KeyboardDriver::kWheelFinger));
  }
  step({stick(1)});
  for (int i = 0; i < 30; ++i) step();
  EXPECT_GT(step().steerInput, 0.2f) << "the held button steers right";
}

// Full lean would hold the wheel or a button in the other two modes; here none of the three
// fingers may appear.
TEST_F(Keys, TiltSteeringIgnoresTheStick) {
  g.memoryPrefs.setString("steering", "tilt");
  InputEvent level;
  level.type = InputEvent::Accel;
  // Gravity lies wholly along z, so the tilt mode has a level reading before the stick moves.
  level.accel = {0, 0, 9.81f};
  step({level});
  step({stick(1)});
  for (int i = 0; i < 30; ++i) step();
  EXPECT_FALSE(fingerDown(KeyboardDriver::kWheelFinger));
  EXPECT_FALSE(fingerDown(KeyboardDriver::kSteerLeftFinger));
  EXPECT_FALSE(fingerDown(KeyboardDriver::kSteerRightFinger));
}
