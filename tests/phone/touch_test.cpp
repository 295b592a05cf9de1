// Touches as phones deliver them: three fingers driving at once, a system gesture taking every
// finger, a finger that slides onto a control from outside, ten fingers at once.
#include <gtest/gtest.h>

#include <cmath>

#include "driving/MobileCarController.h"
#include "driving/kontrolmobile.h"
#include "levelplay/pausemenu.h"
#include "platform/overlay/overlay.h"
#include "platform/window/sdl_input_mapper.h"
#include "tests/phone/phone_game.h"

using namespace zb;
using namespace zb::test;

namespace {

struct Inputs {
  float throttle = 0, brake = 0, steer = 0, handbrake = 0;
  int gear = 0;
};

// Asks the touch controller for its current values. With no controller the test fails, but the
// zero defaults are returned, so the caller can go on.
Inputs read(PhoneGame& g) {
  Inputs in;
  // GetInput fills these two as well; no test here looks at them.
  float clutch = 0;
  bool startEngine = false;
  auto* c = g.component<MobileCarController>("UI/Driving");
  EXPECT_NE(c, nullptr);
  if (c) c->GetInput(in.throttle, in.brake, in.steer, in.handbrake, clutch, startEngine, in.gear);
  return in;
}

// A point on the wheel's rim, `degrees` clockwise from its top.
Vec2 onWheel(const kontrolmobile& w, float degrees) {
  // 0.4 of the width is 80% of the way from the centre to the edge, so the point lies on the
  // control at every angle.
  float r = w.wheelPosition.width * 0.4f;
  float a = degrees * 3.14159265f / 180;
  // Sine goes to x and cosine to y because y points up: 0 degrees gives (0, r), the top, and 90
  // degrees gives (r, 0), the right.
  return {w.wheelCenter.x + r * std::sin(a), w.wheelCenter.y + r * std::cos(a)};
}

InputEvent touch(InputEvent::Type type, int finger, Vec2 p) {
  InputEvent e = fingerDown(finger, p.x, p.y);
  e.type = type;
  return e;
}

// Finger 0 turns the wheel a quarter clockwise, finger 1 holds the gas, finger 2 the handbrake.
struct ThreeFingers {
  // A constructor can't use ASSERT, so a missing wheel leaves `wheel` null and returns early; each
  // test asserts on it before going on.
  explicit ThreeFingers(PhoneGame& game) : g(game) {
    wheel = g.component<kontrolmobile>("UI/Controls/Wheel");
    EXPECT_NE(wheel, nullptr);
    if (!wheel) return;
    gas = g.centreOf("UI/Controls/Gas");
    handbrake = g.centreOf("UI/Controls/Handbrake");
    g.turn({touch(InputEvent::FingerDown, 0, onWheel(*wheel, 0)), touch(InputEvent::FingerDown, 1, gas),
            touch(InputEvent::FingerDown, 2, handbrake)});
    // 20 turns of 4.5 degrees make the 90. Small steps, one a frame, move the finger along the rim
    // instead of jumping across the wheel.
    for (int i = 1; i <= 20; ++i) g.turn({touch(InputEvent::FingerMove, 0, onWheel(*wheel, 4.5f * i))});
  }
  PhoneGame& g;
  kontrolmobile* wheel = nullptr;
  Vec2 gas, handbrake;
};

// 0 degrees looks along +z and 90 along +x; the result lies within -180 to 180.
float headingDegrees(Vec3 forward) { return std::atan2(forward.x, forward.z) * 180 / 3.14159265f; }

}  // namespace

TEST(Touch, OneFingerSteersWhileAnotherHoldsTheGasAndAThirdPullsTheHandbrake) {
  PhoneGame g;
  ASSERT_TRUE(g.load("free"));
  g.turns(3);
  SceneObject* truck = g.runtime->scene()->find("Truck/Body");
  ASSERT_NE(truck, nullptr);
  const Vec3 start = truck->worldPosition();
  const float heading = headingDegrees(truck->forward());
  ThreeFingers f(g);
  ASSERT_NE(f.wheel, nullptr);
  Inputs in = read(g);
  EXPECT_EQ(in.throttle, 1.f);
  EXPECT_EQ(in.handbrake, 1.f);
  EXPECT_GT(in.steer, 0.1f) << "a wheel turned clockwise steers right";
  EXPECT_TRUE(f.wheel->wheelBeingHeld);

  // Only finger 2 lifts. Fingers 0 and 1 send nothing during the next 150 turns and must still
  // count as held.
  g.turn({touch(InputEvent::FingerUp, 2, f.handbrake)});
  g.turns(150);
  Inputs later = read(g);
  EXPECT_EQ(later.throttle, 1.f) << "the gas finger still holds";
  EXPECT_EQ(later.handbrake, 0.f);
  EXPECT_NEAR(later.steer, in.steer, 0.02f) << "the wheel finger still holds";
  Vec3 now = truck->worldPosition();
  EXPECT_GT(std::hypot(now.x - start.x, now.z - start.z), 2.0f) << "the truck drove off";
  // remainder() takes the short way round: headings of 179 and -179 differ by 358, which becomes 2
  // degrees instead of passing as a large turn.
  EXPECT_GT(std::fabs(std::remainder(headingDegrees(truck->forward()) - heading, 360.f)), 5.f) << "and turned";
  EXPECT_EQ(g.runtime->componentErrors(), 0u);
}

TEST(Touch, ASystemGestureThatTakesTheFingersReleasesEveryControlAtOnce) {
  enum How { UpsAsSdlSendsThem, Cancels, EveryTouchCancelled };
  for (How how : {UpsAsSdlSendsThem, Cancels, EveryTouchCancelled}) {
    SCOPED_TRACE(how);
    PhoneGame g;
    ASSERT_TRUE(g.load("level_1"));
    g.turns(3);
    ThreeFingers f(g);
    ASSERT_NE(f.wheel, nullptr);
    SceneObject* lamp = g.runtime->scene()->find("UI/Controls/HandbrakeLamp");
    ASSERT_NE(lamp, nullptr);
    // The lamp must be lit first, or its being dark at the end would prove nothing.
    ASSERT_TRUE(lamp->shownSelf());
    std::vector<InputEvent> taken;
    if (how == EveryTouchCancelled) {
      // One event that names no finger has to end all three touches.
      taken.push_back(appEvent(InputEvent::CancelTouches));
    } else {
      InputEvent::Type t = how == Cancels ? InputEvent::FingerCancel : InputEvent::FingerUp;
      // The wheel finger ends where ThreeFingers left it, at 90 degrees, so the event itself adds
      // no turn.
      taken = {touch(t, 0, onWheel(*f.wheel, 90)), touch(t, 1, f.gas), touch(t, 2, f.handbrake)};
    }
    g.turn(taken);
    g.turn();  // a cancelled touch still holds a pedal on its own frame
    Inputs in = read(g);
    EXPECT_EQ(in.throttle, 0.f);
    EXPECT_EQ(in.handbrake, 0.f);
    EXPECT_FALSE(f.wheel->wheelBeingHeld);
    EXPECT_FALSE(lamp->shownSelf()) << "the handbrake lamp goes out with the handbrake";
    EXPECT_TRUE(g.runtime->input().touches.empty());
    g.turns(60);
    EXPECT_EQ(f.wheel->GetAngle(), 0.f) << "the wheel springs back";
  }
}

TEST(Touch, AFingerThatBeginsOutsideAControlAndSlidesOntoItDoesNothing) {
  // The pedals are the exception the touch controller's rules make: a finger on a pedal holds it
  // wherever it began, so a thumb can slide from the gas onto the brake.
  for (const char* control : {"UI/Controls/GearUp", "UI/Controls/GearDown", "UI/Controls/Handbrake", "UI/Pause",
                              "UI/Controls/Wheel"}) {
    SCOPED_TRACE(control);
    PhoneGame g;
    ASSERT_TRUE(g.load("level_1"));
    g.turns(3);
    auto* wheel = g.component<kontrolmobile>("UI/Controls/Wheel");
    ASSERT_NE(wheel, nullptr);
    bool isWheel = std::string(control) == "UI/Controls/Wheel";
    // The wheel is approached at the top of its rim, the same spot where ThreeFingers takes hold
    // of it.
    Vec2 target = isWheel ? onWheel(*wheel, 0) : g.centreOf(control);
    const Vec2 outside{640, 430};  // the open middle of the screen, on no control
    const int gear = read(g).gear;
    g.turn({touch(InputEvent::FingerDown, 0, outside)});
    for (int i = 1; i <= 10; ++i) {
      float k = static_cast<float>(i) / 10;
      // Ten even steps, the last with k = 1 exactly on the target. The gear is read after each, so
      // a shift on the way can't be missed.
      g.turn({touch(InputEvent::FingerMove, 0, outside + (target - outside) * k)});
      EXPECT_EQ(read(g).gear, gear);
    }
    g.turns(10);
    // The finger then runs a quarter turn along the rim, 12 steps of 7.5 degrees. Had the wheel
    // been grabbed, this would turn it.
    for (int i = 1; i <= 12; ++i) g.turn({touch(InputEvent::FingerMove, 0, onWheel(*wheel, 7.5f * i))});
    // The finger lifts over the control itself, the place where a button that acts on release
    // would fire.
    g.turn({touch(InputEvent::FingerUp, 0, target)});
    g.turn();
    EXPECT_EQ(read(g).gear, gear);
    EXPECT_FALSE(g.component<pausemenu>("UI/Pause")->pausemi);
    EXPECT_EQ(g.runtime->timeScale(), 1.f);
    EXPECT_FALSE(g.runtime->scene()->find("UI/Controls/HandbrakeLamp")->shownSelf());
    EXPECT_EQ(wheel->GetAngle(), 0.f) << "the wheel was never grabbed";
  }
}

TEST(Touch, TenFingersAtOnceHarmNothing) {
  PhoneGame g;
  ASSERT_TRUE(g.load("level_1"));
  g.turns(3);
  auto* wheel = g.component<kontrolmobile>("UI/Controls/Wheel");
  ASSERT_NE(wheel, nullptr);
  const int gear = read(g).gear;
  // Every driving control under a finger, the rest on open ground and on one another.
  std::vector<Vec2> at = {g.centreOf("UI/Controls/Gas"),    g.centreOf("UI/Controls/Brake"),
                          g.centreOf("UI/Controls/Handbrake"), g.centreOf("UI/Controls/GearUp"),
                          g.centreOf("UI/Controls/GearDown"), onWheel(*wheel, 0),
                          {640, 430},                         {640, 430},
                          {300, 500},                         {1000, 600}};
  // The ids a phone's ten fingers get from the platform layer.
  SdlInputMapper mapper;
  mapper.setSizes(1280, 720, 1280, 720);
  std::vector<InputEvent> downs;
  for (size_t i = 0; i < at.size(); ++i) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    // Large ids with gaps between them: 1000, 8919, 16838 and so on. The mapper has to turn them
    // into fingers 0 to 9, in order of arrival.
    e.tfinger.fingerId = 1000 + static_cast<SDL_FingerID>(i) * 7919;
    e.tfinger.x = at[i].x / 1280;
    // SDL gives touches as fractions with y running down, while the points here have y running up:
    // 430 of 720 becomes 1 - 0.597 = 0.403.
    e.tfinger.y = 1 - at[i].y / 720;
    mapper.map(e, downs);
  }
  ASSERT_EQ(downs.size(), 10u);
  for (size_t i = 0; i < downs.size(); ++i) EXPECT_EQ(downs[i].finger, static_cast<int>(i));
  g.turn(downs);
  Inputs in = read(g);
  EXPECT_EQ(in.throttle, 1.f);
  EXPECT_EQ(in.brake, 1.f);
  EXPECT_EQ(in.gear, gear) << "both gear buttons at once change nothing";
  // Every finger trembles a little around its point, by 0, 2 or 4 across and 0 or 3 up, so all ten
  // send a move in each frame.
  for (int frame = 1; frame <= 30; ++frame) {
    std::vector<InputEvent> moves;
    for (size_t i = 0; i < at.size(); ++i)
      moves.push_back(touch(InputEvent::FingerMove, static_cast<int>(i), at[i] + Vec2{frame % 3 * 2.f, frame % 2 * 3.f}));
    g.turn(moves);
  }
  std::vector<InputEvent> ups;
  // touch() can use the plain index as the finger because the mapper was shown above to hand out
  // the same numbers.
  for (size_t i = 0; i < at.size(); ++i) ups.push_back(touch(InputEvent::FingerUp, static_cast<int>(i), at[i]));
  g.turn(ups);
  // Ten that go down and up within one frame.
  std::vector<InputEvent> flurry;
  for (size_t i = 0; i < at.size(); ++i) flurry.push_back(touch(InputEvent::FingerDown, static_cast<int>(i), at[i]));
  for (size_t i = 0; i < at.size(); ++i) flurry.push_back(touch(InputEvent::FingerUp, static_cast<int>(i), at[i]));
  // Downs and ups arrive in a single turn, so no finger is still down when it ends. The 90 turns
  // after it leave time for anything stuck to show.
  g.turn(flurry);
  g.turns(90);
  EXPECT_TRUE(g.runtime->input().touches.empty());
  Inputs rest = read(g);
  EXPECT_EQ(rest.throttle, 0.f);
  EXPECT_EQ(rest.brake, 0.f);
  EXPECT_EQ(rest.handbrake, 0.f);
  EXPECT_EQ(rest.gear, gear);
  EXPECT_FALSE(wheel->wheelBeingHeld);
  EXPECT_EQ(g.runtime->componentErrors(), 0u);
  // None of the taps may have led to another scene.
  EXPECT_EQ(g.runtime->sceneName(), "level_1");
}
