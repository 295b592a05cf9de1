// The on-screen steering wheel: grabbing, turning, the dead zone, the limit and the return.
#include <gtest/gtest.h>

#include <cmath>

#include "driving/kontrolmobile.h"
#include "platform/gui/gui.h"
#include "tests/driving/driving_fixture.h"

using namespace zb;
using namespace zb::test;

namespace {

const char* kWheelScene = R"(
[[object]]
name = "Wheel"
[[object.component]]
type = "kontrolmobile"
wheelTexture = "wheel"
kol = "Wheel"
[[object.component]]
type = "OverlayText"
text = "0"
)";

constexpr float kStep = 550.0f / 60.0f;  // return per 1/60 s frame

class Wheel : public ::testing::Test {
 protected:
  void SetUp() override {
    g.addPicture("wheel", 512, 512);
    g.writeScene("wheel", kWheelScene);
    ASSERT_TRUE(g.load("wheel"));
    g.frame();
    w = g.get<kontrolmobile>("Wheel");
    ASSERT_TRUE(w);
  }
  // A point on a circle of 100 pixels round the wheel's centre, `deg` counter-clockwise from up.
  Vec2 at(float deg) const {
    float r = deg * kDegToRad;
    return {188 - 100 * std::sin(r), 188 + 100 * std::cos(r)};
  }
  void down(int id, Vec2 p) { g.frame({fingerDown(id, p.x, p.y)}); }
  void move(int id, Vec2 p) { g.frame({fingerMove(id, p.x, p.y)}); }
  void up(int id, Vec2 p) { g.frame({fingerUp(id, p.x, p.y)}); }
  std::string text() { return g.get<OverlayText>("Wheel")->text; }

  DrivingGame g;
  kontrolmobile* w = nullptr;
};

}  // namespace

TEST_F(Wheel, SquareOfHalfTheScreenHeightInTheLowerLeft) {
  EXPECT_EQ(w->wheelPosition, Rect(8, 352, 360, 360));
  EXPECT_EQ(w->wheelCenter, Vec2(188, 188));
  EXPECT_FLOAT_EQ(w->wheelFreeSpeed, 550);
}

TEST_F(Wheel, FollowsTheFingerAndPublishesLastFramesAngle) {
  down(1, at(0));
  EXPECT_TRUE(w->wheelBeingHeld);
  EXPECT_EQ(w->touchId, 1);
  move(1, at(90));  // a quarter counter-clockwise
  EXPECT_NEAR(w->angle, 90, 1e-3);
  EXPECT_EQ(text(), "0") << "written before the update";
  move(1, at(60));  // back a little, still left of the centre
  EXPECT_NEAR(w->angle, 60, 1e-3);
  EXPECT_NEAR(std::stof(text()), 90, 1e-3);
  up(1, at(60));
  w->angle = 0;
  down(2, at(0));
  move(2, at(-45));  // to the right of the centre: clockwise
  EXPECT_NEAR(w->angle, -45, 1e-3);
}

TEST_F(Wheel, GrabWhileReturningStillReturnsThatFrame) {
  w->angle = 100;
  down(1, at(0));
  EXPECT_TRUE(w->wheelBeingHeld);
  EXPECT_NEAR(w->angle, 100 - kStep, 1e-4);
  g.frames(3);  // the finger stays: so does the wheel
  EXPECT_NEAR(w->angle, 100 - kStep, 1e-4);
}

TEST_F(Wheel, DeadZoneTurnsNothingAndLeavingItDoesNotJump) {
  down(1, at(0));
  Vec2 near{198, 193};  // about 11 pixels from the centre
  move(1, near);
  EXPECT_EQ(w->angle, 0);
  move(1, at(90));
  EXPECT_NEAR(w->angle, 90 - angleFromUp({188, 188}, near), 1e-3);
  EXPECT_LT(w->angle, 30) << "no jump of the whole 90 degrees";
}

TEST_F(Wheel, HeldAtTheLimitAndOffItAtOnce) {
  for (float limit : {500.0f, -500.0f}) {
    SCOPED_TRACE(limit);
    float dir = limit > 0 ? 1 : -1;
    down(1, at(0));
    w->angle = 450 * dir;
    move(1, at(90 * dir));
    EXPECT_EQ(w->angle, limit);
    move(1, at(60 * dir));
    EXPECT_NEAR(w->angle, 470 * dir, 1e-3);
    up(1, at(60 * dir));
    w->angle = 0;
    g.frame();
  }
}

TEST_F(Wheel, ReleasedAtTheLimitIsStraightAfter500Over550Seconds) {
  down(1, at(0));
  w->angle = 450;
  move(1, at(90));
  ASSERT_EQ(w->angle, 500);
  up(1, at(90));
  EXPECT_FALSE(w->wheelBeingHeld);
  EXPECT_EQ(w->angle, 500) << "the return starts on the next frame";
  // 500 / (550 / 60) = 54.5 frames.
  g.frames(54);
  EXPECT_GT(w->angle, 0);
  EXPECT_LT(w->angle, kStep);
  g.frame();
  EXPECT_EQ(w->angle, 0);
  g.frame();
  EXPECT_EQ(w->angle, 0);
}

TEST_F(Wheel, OnlyABeganTouchInsideTheSquareGrabs) {
  down(1, {400, 200});  // right of the square
  EXPECT_FALSE(w->wheelBeingHeld);
  down(2, {188, 600});  // above it
  EXPECT_FALSE(w->wheelBeingHeld);
  move(1, at(0));  // sliding in does not grab
  EXPECT_FALSE(w->wheelBeingHeld);
}

TEST_F(Wheel, SecondFingerIgnoredWhileHeld) {
  down(1, at(0));
  down(2, at(90));
  EXPECT_EQ(w->touchId, 1);
  EXPECT_EQ(w->angle, 0);
  move(2, at(120));
  EXPECT_EQ(w->angle, 0);
}

TEST_F(Wheel, HoldingTouchThatEndsIsAppliedThatFrame) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "ended");
    down(1, at(0));
    Vec2 p = at(90);
    InputEvent end = cancel ? fingerCancel(1, p.x, p.y) : fingerUp(1, p.x, p.y);
    g.frame({fingerMove(1, p.x, p.y), end});
    EXPECT_FALSE(w->wheelBeingHeld);
    EXPECT_NEAR(w->angle, 90, 1e-3);
    g.frame();
    EXPECT_NEAR(w->angle, 90 - kStep, 1e-3);
    w->angle = 0;
    g.frame();
  }
}

TEST_F(Wheel, PausedGameTimeStopsTheReturn) {
  w->angle = 100;
  g.runtime->setTimeScale(0);
  g.frames(10);
  EXPECT_EQ(w->angle, 100);
  g.runtime->setTimeScale(1);
  g.frame();
  EXPECT_NEAR(w->angle, 100 - kStep, 1e-4);
}

TEST_F(Wheel, LetsGoWhenTheHoldingFingerVanished) {
  down(1, at(0));
  move(1, at(90));
  // The finger lifts while the wheel is hidden, so the wheel never sees it end.
  g.find("Wheel")->setShown(false);
  up(1, at(90));
  g.frame();
  g.find("Wheel")->setShown(true);
  g.frame();
  EXPECT_FALSE(w->wheelBeingHeld);
  EXPECT_NEAR(w->angle, 90, 1e-3) << "not turned toward a point that is not there";
  g.frame();
  EXPECT_NEAR(w->angle, 90 - kStep, 1e-3);
}

TEST_F(Wheel, DrawnTurnedTheWayTheFingerTurned) {
  w->angle = 90;
  Gui gui;
  gui.beginFrame(1280, 720, g.runtime->input());
  gui.beginComponent(w);
  w->gui(gui);
  auto draws = gui.takeDraws();
  // The wheel, then its hub readout, upright: a quarter turn to the left.
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[1].text, "\u25C0 90\u00B0");
  EXPECT_EQ(draws[1].transform.a, 1);
  EXPECT_EQ(draws[0].rect, Rect(8, 352, 360, 360));
  EXPECT_EQ(draws[0].picture->name, "wheel");
  // Counter-clockwise on screen: the top of the wheel goes to its left.
  Vec2 top = draws[0].transform.apply({188, 352});
  EXPECT_NEAR(top.x, 8, 1e-3);
  EXPECT_NEAR(top.y, 532, 1e-3);
  EXPECT_EQ(gui.matrix.a, 1) << "the transform is restored";
}

TEST(WheelAngleText, WholeDegreesAndTheWayItSteers) {
  const std::pair<float, const char*> cases[] = {
      {0, ""}, {0.4f, ""}, {-0.4f, ""}, {90, "\u25C0 90\u00B0"}, {-250.6f, "251\u00B0 \u25B6"}, {500, "\u25C0 500\u00B0"}};
  for (auto [angle, want] : cases) EXPECT_EQ(wheelAngleText(angle), want) << angle;
}
