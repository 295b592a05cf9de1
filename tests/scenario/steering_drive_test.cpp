// The other two steering choices each win a level through the real controls: a finger holding
// the gas pedal, and the steering by the two buttons, or by tilting the phone as scripted
// `sensor accel` lines tell it, from a rest position that is not level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "levelplay/LevelManager.h"
#include "platform/input/input_script.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/vehicle/vehicle_physics.h"
#include "tests/scenario/shipped_game.h"

using namespace zb;
using namespace zb::test;

namespace {

constexpr int kGasFinger = 2, kSteerFinger = 4;

// Level 3's road: straight out, across to the left and on into the bay between the cars.
const Vec2 kLevel3Road[] = {{0, 6}, {-6, 14}, {-6, 30}};

// Where the truck should steer, -1 (full left) .. 1 (full right), toward the next point of the
// road, and whether it should have the gas on. Each point counts as passed once the truck is
// within 3 m of it.
struct Pilot {
  size_t next = 0;
  bool steer(ShippedGame& g, float* want, bool* gas) {
    SceneObject* body = g.runtime->scene()->find("Truck/Body");
    Vec3 p = body->worldPosition();
    Vec3 fwd = body->worldRotation().rotate({0, 0, 1});
    while (next + 1 < std::size(kLevel3Road) &&
           std::hypot(kLevel3Road[next].x - p.x, kLevel3Road[next].y - p.z) < 3.0f)
      ++next;
    Vec2 t = kLevel3Road[next];
    float err = std::remainder(std::atan2(t.x - p.x, t.y - p.z) - std::atan2(fwd.x, fwd.z), 2 * kPi) * kRadToDeg;
    *want = std::clamp(err / 25.0f, -1.0f, 1.0f);
    float speed = body->get<VehiclePhysics>()->drivetrain()->velo;
    *gas = speed < 3.5f;
    return true;
  }
};

struct Outcome {
  bool ended = false;
  std::string result;
};

Outcome runLevel3(ShippedGame& g, const std::string& steering,
                  const std::function<void(float want, int frame, std::vector<InputEvent>&)>& steer) {
  g.memoryPrefs.setString("steering", steering);
  EXPECT_TRUE(g.load("main_menu"));
  g.frame();
  EXPECT_TRUE(g.load("level_3"));
  std::vector<InputEvent> first;
  steer(0, 0, first);
  g.frame(first);
  Vec2 gasAt = g.centreOf("UI/Controls/Gas");
  Pilot pilot;
  bool gasHeld = false;
  int f = 1;
  for (; f < 40 * 60 && !levelRunState(g.program).gameEnded; ++f) {
    float want = 0;
    bool gas = false;
    pilot.steer(g, &want, &gas);
    std::vector<InputEvent> ev;
    if (gas && !gasHeld) ev.push_back(fingerDown(kGasFinger, gasAt.x, gasAt.y));
    if (!gas && gasHeld) ev.push_back(fingerUp(kGasFinger, gasAt.x, gasAt.y));
    gasHeld = gas;
    steer(want, f, ev);
    g.frame(ev);
  }
  std::printf("%s: %d frames, %s\n", steering.c_str(), f, g.runtime->scene()->find("UI/Results/ResultLabel")->get<OverlayText>()->text.c_str());
  Outcome o;
  o.ended = levelRunState(g.program).gameEnded;
  o.result = g.runtime->scene()->find("UI/Results/ResultLabel")->get<OverlayText>()->text;
  return o;
}

void expectWon(const Outcome& o) {
  ASSERT_TRUE(o.ended) << "the level neither was won nor lost";
  EXPECT_NE(o.result, "Crashed !!");
  EXPECT_NE(o.result, "Time Out!");
}

}  // namespace

TEST(SteeringDrive, ButtonsWinALevelThatTurns) {
  ShippedGame g;
  // Like a player: holds the button of the side the truck should turn to until the wheels are
  // turned that far, lets go when they are turned too far, and the wheels come back by themselves.
  bool leftHeld = false, rightHeld = false;
  Outcome o = runLevel3(g, "buttons", [&](float want, int frame, std::vector<InputEvent>& ev) {
    if (frame == 0) return;
    float now = std::stof(g.runtime->scene()->find("UI/Controls/Wheel")->get<OverlayText>()->text) / -500.0f;
    bool left = want < -0.05f && now > want, right = want > 0.05f && now < want;
    auto button = [&](const char* path, bool on, bool& held) {
      Vec2 c = g.centreOf(path);
      if (on && !held) ev.push_back(fingerDown(kSteerFinger + (path[27] == 'L' ? 0 : 1), c.x, c.y));
      if (!on && held) ev.push_back(fingerUp(kSteerFinger + (path[27] == 'L' ? 0 : 1), c.x, c.y));
      held = on;
    };
    button("UI/Controls/SteerButtons/Left", left, leftHeld);
    button("UI/Controls/SteerButtons/Right", right, rightHeld);
  });
  expectWon(o);
}

TEST(SteeringDrive, TiltWinsALevelThatTurnsFromATiltedRestPosition) {
  ShippedGame g;
  // Held turned 8 degrees clockwise and tipped back 35 as the level starts; each frame the
  // script line that tilts the phone as far as the truck should steer (25 degrees for full lock).
  const float rest = 8, back = 35 * kDegToRad;
  Outcome o = runLevel3(g, "tilt", [&](float want, int frame, std::vector<InputEvent>& ev) {
    float tilt = rest;
    if (std::fabs(want) > 0.01f) tilt += (want > 0 ? 1 : -1) * (2 + std::fabs(want) * 23);
    float t = tilt * kDegToRad;
    char line[160];
    std::snprintf(line, sizeof line, "%d sensor accel %.4f %.4f %.4f\n", frame + 1, -9.81 * std::sin(t),
                  9.81 * std::cos(t) * std::cos(back), 9.81 * std::cos(t) * std::sin(back));
    InputScript s;
    std::string err;
    ASSERT_TRUE(s.parse(line, "tilt", &err)) << err;
    for (const InputEvent& e : s.eventsFor(static_cast<uint64_t>(frame + 1))) ev.push_back(e);
  });
  EXPECT_TRUE(g.runtime->scene()->find("UI/Controls/Tilt")->get<Component>() != nullptr);
  expectWon(o);
}
