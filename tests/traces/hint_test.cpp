// The first-time hints: level 1 shows how the wheel and the pedals work and the first trailer
// level how to back under the trailer, each once per install; a hint goes at the first touch and
// never keeps that touch from its control.
#include <gtest/gtest.h>

#include "driving/TutorialHint.h"
#include "layout/hud_layout.h"
#include "platform/runtime/object.h"
#include "platform/vehicle/vehicle_physics.h"
#include "tests/scenario/shipped_game.h"

using namespace zb;
using namespace zb::test;

namespace {

TutorialHint* hintOf(ShippedGame& g) {
  SceneObject* o = g.runtime->scene()->find("Tutorial/Hint");
  return o ? o->get<TutorialHint>() : nullptr;
}

bool handDrawn(ShippedGame& g) {
  for (const OverlayDumpLine& l : g.runtime->dumpOverlays())
    if (l.path == "Tutorial/Hint/hintHand") return true;
  return false;
}

}  // namespace

TEST(TutorialHint, EachTeachingLevelShowsItsHintOnAFreshInstall) {
  struct Case {
    int level;
    bool hint;
    const char* key;
  };
  for (Case c : {Case{1, true, "tutorial_level_1"}, Case{2, false, ""}, Case{4, true, "tutorial_trailer"}}) {
    SCOPED_TRACE(c.level);
    ShippedGame g;
    ASSERT_TRUE(g.load("level_" + std::to_string(c.level)));
    g.frames(120);  // a couple of rounds of the hand's animation
    EXPECT_EQ(handDrawn(g), c.hint);
    if (!c.hint) continue;
    ASSERT_NE(hintOf(g), nullptr);
    EXPECT_EQ(hintOf(g)->prefKey, c.key);
    EXPECT_TRUE(hintOf(g)->showing());
  }
}

TEST(TutorialHint, GoesAtTheFirstTouchAndStaysGoneOnTheNextVisit) {
  ShippedGame g;
  ASSERT_TRUE(g.load("level_1"));
  g.frames(30);
  ASSERT_TRUE(hintOf(g)->showing());
  g.tap({640, 300});  // anywhere on the screen
  EXPECT_FALSE(hintOf(g)->showing());
  EXPECT_FALSE(handDrawn(g));
  EXPECT_EQ(g.memoryPrefs.getInt("tutorial_level_1", 0), 1);
  ASSERT_TRUE(g.load("level_1"));
  g.frames(30);
  EXPECT_FALSE(hintOf(g)->showing()) << "once per install";
  EXPECT_FALSE(handDrawn(g));
}

TEST(TutorialHint, NeverKeepsTheFirstTouchFromItsControl) {
  ShippedGame g;
  ASSERT_TRUE(g.load("level_1"));
  g.frames(10);
  ASSERT_TRUE(hintOf(g)->showing());
  // The first touch lands on the gas pedal the hand points at, and is held.
  Vec2 gas = g.centreOf("UI/Controls/Gas");
  g.frame({fingerDown(0, gas.x, gas.y)});
  for (int f = 0; f < 90; ++f) g.frame({fingerMove(0, gas.x, gas.y)});
  EXPECT_FALSE(hintOf(g)->showing());
  auto* truck = g.runtime->scene()->find("Truck/Body")->get<VehiclePhysics>();
  EXPECT_GT(truck->drivetrain()->velo, 0.5f) << "the pedal drove the truck";
}

TEST(TutorialHint, GoesByItselfAfterAWhileAndCountsAsSeen) {
  ShippedGame g;
  ASSERT_TRUE(g.load("level_4"));
  g.frames(60 * 16);
  EXPECT_FALSE(hintOf(g)->showing());
  EXPECT_EQ(g.memoryPrefs.getInt("tutorial_trailer", 0), 1);
}

TEST(TutorialHint, ShowsTheSteeringThePlayerPicked) {
  struct Case {
    const char* steering;
    bool onButtons;
  };
  for (Case c : {Case{"wheel", false}, Case{"buttons", true}}) {
    SCOPED_TRACE(c.steering);
    ShippedGame g;
    g.memoryPrefs.setString("steering", c.steering);
    ASSERT_TRUE(g.load("level_1"));
    g.frames(20);  // early in the round: the hand steers
    HudLayout l = hudLayout(g.runtime->width(), g.runtime->height());
    Rect hand;
    for (const OverlayDumpLine& d : g.runtime->dumpOverlays())
      if (d.path == "Tutorial/Hint/hintHand") hand = d.rect;
    ASSERT_GT(hand.width, 0);
    // The fingertip, a little in from the picture's upper left corner.
    Vec2 tip{hand.x + hand.width * 0.3f, hand.y + hand.height * 0.88f};
    EXPECT_EQ(l.steerLeft.contains(tip), c.onButtons);
    EXPECT_TRUE(l.wheel.contains(tip)) << "on the wheel's square, where either control stands";
  }
}
