// The other ways to steer and the sensitivity: the two buttons, tilting the phone from the way
// it was held as the level began, and how quickly each (and the wheel) reaches full lock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "driving/SteerButtons.h"
#include "driving/SteeringSwitch.h"
#include "driving/TiltSteer.h"
#include "driving/kontrolmobile.h"
#include "driving/steering.h"
#include "tests/driving/driving_fixture.h"

using namespace zb;
using namespace zb::test;

namespace {

// The level's controls as shipped: the wheel, the two buttons, tilt and the switch between them.
class Steering : public ::testing::Test {
 protected:
  void SetUp() override {
    g.copyShippedPart("parts/level_ui");
    g.writeScene("level", "[[object]]\ninclude = \"parts/level_ui\"\nname = \"UI\"\n");
  }
  void start(const std::string& mode, int sensitivity = 5) {
    g.memoryPrefs.setString("steering", mode);
    g.memoryPrefs.setInt("sensitivity", sensitivity);
    ASSERT_TRUE(g.load("level"));
    g.frame();
  }
  float steerText() { return std::stof(g.get<OverlayText>("UI/Controls/Wheel")->text); }
  // Holds a finger on an image for `frames` frames, then lifts it.
  void hold(const std::string& image, int frames) {
    Vec2 c = g.centreOf(image);
    g.frame({fingerDown(7, c.x, c.y)});
    for (int i = 1; i < frames; ++i) g.frame();
    g.frame({fingerUp(7, c.x, c.y)});
  }
  static InputEvent accel(float x, float y, float z) {
    InputEvent e;
    e.type = InputEvent::Accel;
    e.accel = {x, y, z};
    return e;
  }
  // A phone tipped back 30 degrees and turned `deg` clockwise in the plane of its screen.
  static InputEvent tilted(float deg) {
    float t = deg * kDegToRad, back = 30 * kDegToRad, g0 = 9.81f;
    return accel(-g0 * std::sin(t), g0 * std::cos(t) * std::cos(back), g0 * std::cos(t) * std::sin(back));
  }
  DrivingGame g;
};

}  // namespace

TEST_F(Steering, EachChoiceShowsItsControlAndHidesTheOthers) {
  struct Case {
    const char* mode;
    bool accel;  // the device has sent a reading
    const char* shown;
  } cases[] = {{"wheel", true, "UI/Controls/Wheel"},       {"buttons", false, "UI/Controls/SteerButtons"},
               {"tilt", true, "UI/Controls/Tilt"},          {"tilt", false, "UI/Controls/Wheel"},
               {"sideways", false, "UI/Controls/Wheel"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.accel ? " with a sensor" : ""));
    DrivingGame fresh;
    fresh.copyShippedPart("parts/level_ui");
    fresh.writeScene("level", "[[object]]\ninclude = \"parts/level_ui\"\nname = \"UI\"\n");
    fresh.memoryPrefs.setString("steering", c.mode);
    ASSERT_TRUE(fresh.load("level"));
    fresh.frame();
    if (c.accel) fresh.frame({tilted(0)}), fresh.frame();
    for (const char* o : {"UI/Controls/Wheel", "UI/Controls/SteerButtons", "UI/Controls/Tilt"})
      EXPECT_EQ(fresh.find(o)->shownSelf(), std::string(o) == c.shown) << o;
  }
  start("wheel");
  // Changed while the level runs, the choice applies on the next frame.
  g.memoryPrefs.setString("steering", "buttons");
  g.frame();
  EXPECT_TRUE(g.find("UI/Controls/SteerButtons")->shownSelf());
  EXPECT_FALSE(g.find("UI/Controls/Wheel")->shownSelf());
}

TEST_F(Steering, ButtonsTurnWhileHeldAndReturnAsTheWheelDoes) {
  start("buttons");
  hold("UI/Controls/SteerButtons/Left", 15);  // a quarter of a second
  auto* b = g.get<SteerButtons>("UI/Controls/SteerButtons");
  EXPECT_NEAR(b->angle, 125 - 550.0f / 60, 0.5) << "15 frames at 500 degrees a second, then one frame back";
  EXPECT_GT(steerText(), 100) << "the angle goes out in the wheel's text, to the left";
  g.frames(30);
  EXPECT_EQ(b->angle, 0) << "straight again within 125/550 s";
  hold("UI/Controls/SteerButtons/Right", 90);
  g.frame();
  EXPECT_LT(steerText(), -400) << "held long, the right button reaches full lock and stays there";
  EXPECT_GE(steerText(), -500);
}

TEST_F(Steering, SensitivityChangesHowQuicklyFullLockComes) {
  // The wheel: one quarter circle of the finger; the buttons: a quarter of a second.
  auto wheelTurn = [&](int sensitivity) {
    start("wheel", sensitivity);
    auto* w = g.get<kontrolmobile>("UI/Controls/Wheel");
    Vec2 c = w->wheelCenter;
    float r = w->wheelPosition.width * 0.35f;
    g.frame({fingerDown(3, c.x, c.y + r)});
    g.frame({fingerMove(3, c.x - r, c.y)});
    float a = w->angle;
    g.frame({fingerUp(3, c.x - r, c.y)});
    return a;
  };
  auto buttonTurn = [&](int sensitivity) {
    start("buttons", sensitivity);
    Vec2 c = g.centreOf("UI/Controls/SteerButtons/Left");
    g.frame({fingerDown(3, c.x, c.y)});
    for (int i = 1; i < 15; ++i) g.frame();
    float a = g.get<SteerButtons>("UI/Controls/SteerButtons")->angle;
    g.frame({fingerUp(3, c.x, c.y)});
    return a;
  };
  EXPECT_NEAR(wheelTurn(5), 90, 1e-3) << "the middle sensitivity is the wheel as it always was";
  EXPECT_NEAR(wheelTurn(9), 180, 1e-2);
  EXPECT_NEAR(wheelTurn(1), 45, 1e-2);
  EXPECT_NEAR(buttonTurn(5), 125, 0.01);
  EXPECT_NEAR(buttonTurn(9), 250, 0.01);
  EXPECT_NEAR(buttonTurn(1), 62.5, 0.01);
  EXPECT_FLOAT_EQ(tiltFullLockDegrees(5), 25);
  EXPECT_GT(tiltFullLockDegrees(1), tiltFullLockDegrees(10));
}

TEST_F(Steering, TiltReadsTheRestPositionAsStraightAhead) {
  g.memoryPrefs.setString("steering", "tilt");
  ASSERT_TRUE(g.load("level"));
  // Held turned 10 degrees clockwise as the level begins: that is straight.
  g.frame({tilted(10)});
  g.frame();
  auto* t = g.get<TiltSteer>("UI/Controls/Tilt");
  ASSERT_TRUE(t->started());
  EXPECT_NEAR(t->restTilt, 10, 1e-3);
  g.frames(20);
  EXPECT_EQ(t->angle, 0);
  // Within the dead zone of it: still straight.
  g.frame({tilted(11.5f)});
  g.frames(20);
  EXPECT_EQ(t->angle, 0);
  // Half way from the dead zone to full lock beyond it, to the right.
  g.frame({tilted(10 + 2 + (25 - 2) * 0.5f)});
  g.frames(30);
  EXPECT_NEAR(t->angle, -250, 1);
  EXPECT_NEAR(steerText(), -250, 1);
  // Turned back past the rest position, to the left; far past full lock holds at the limit.
  g.frame({tilted(-40)});
  g.frames(40);
  EXPECT_NEAR(t->angle, 500, 0.05);
  // Put away (the pause menu) and back: the way it is held then is straight.
  g.find("UI/Controls")->setShown(false);
  g.frame({tilted(-20)});
  g.find("UI/Controls")->setShown(true);
  g.frames(40);
  EXPECT_NEAR(t->restTilt, -20, 1e-3);
  EXPECT_NEAR(t->angle, 0, 0.05);
}

TEST(TiltSteer, AngleOfTheScreensEdgeHoweverFarThePhoneIsTippedBack) {
  float d = 0;
  for (float back : {0.0f, 30.0f, 70.0f}) {
    float b = back * kDegToRad, t = 20 * kDegToRad;
    ASSERT_TRUE(tiltDegrees({-9.81f * std::sin(t), 9.81f * std::cos(t) * std::cos(b), 9.81f * std::cos(t) * std::sin(b)}, &d));
    EXPECT_NEAR(d, 20, 1e-3) << back;
  }
  EXPECT_FALSE(tiltDegrees({0.1f, 0.2f, 0}, &d)) << "falling: no way to tell up";
  EXPECT_EQ(tiltWheelAngle(5, 4, 2, 25, 500), 0);
  EXPECT_FLOAT_EQ(tiltWheelAngle(4 + 25, 4, 2, 25, 500), -500);
  EXPECT_FLOAT_EQ(tiltWheelAngle(4 - 60, 4, 2, 25, 500), 500);
}
