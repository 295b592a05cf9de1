// The prop parts levels are built from: each stands on the ground, its colliders cover what it
// draws, only paint and glow skip shadows, and in play the goal wins, obstacles crash, the kerb
// is harmless and every barrier gate moves its own pole.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "levelplay/LevelManager.h"
#include "platform/overlay/overlay.h"
#include "platform/physics/animation.h"
#include "platform/physics/colliders.h"
#include "platform/render/render_components.h"
#include "platform/runtime/object.h"
#include "tests/look/look_support.h"
#include "tests/scenario/shipped_game.h"

using namespace zb;
using namespace zb::test;

namespace {

// How far each side of a collider's box may stand from the matching side of the drawn bounds,
// inwards or outwards, in world units.
constexpr float kSlack = 0.12f;

std::vector<std::string> propNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(std::string(ZB_TEST_ASSET_DIR) + "/scenes/parts/props"))
    if (e.path().extension() == ".toml") names.push_back(e.path().stem().string());
  // Directory iteration has no fixed order; sorting makes runs visit the props in the same order.
  std::sort(names.begin(), names.end());
  return names;
}

// A scene made of text: a level manager with a result line, the world, the truck and `extra`.
std::string levelWith(const std::string& extra) {
  // `extra` goes in after the truck's table, so it has to open a table of its own; include() does
  // that with its leading newline and [[object]]. The label "Result" named in the level manager is
  // the object that result() reads.
  return R"(
[[object]]
name = "Level"
[[object.component]]
type = "LevelManager"
time = 60
resultLabel = "Result"

[[object]]
name = "Result"
[[object.component]]
type = "OverlayText"

[[object]]
include = "parts/level_world"

[[object]]
include = "parts/truck"
name = "Truck"
)" + extra;
}

std::string include(const std::string& part, const std::string& name, Vec3 at) {
  char pos[96];
  // %g drops trailing zeros, so 14 is written as "14" and 3.3f as "3.3". Three such numbers fit
  // easily in the buffer.
  std::snprintf(pos, sizeof pos, "[%g, %g, %g]", at.x, at.y, at.z);
  return "\n[[object]]\ninclude = \"parts/props/" + part + "\"\nname = \"" + name + "\"\nposition = " + pos + "\n";
}

// Works only in scenes built by levelWith(): the object and its OverlayText are used without a
// null check.
std::string result(ShippedGame& g) { return g.runtime->scene()->find("Result")->get<OverlayText>()->text; }

}  // namespace

TEST(Props, StandOnTheGroundWithCollidersOverWhatTheyDraw) {
  std::vector<std::string> names = propNames();
  ASSERT_GE(names.size(), 8u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ShippedGame g;
    ASSERT_TRUE(loadProp(g, name));
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(g.warnings().empty()) << g.warnings().front();
    SceneObject& root = g.runtime->scene()->root();
    Bounds all = drawnBounds(root);
    ASSERT_FALSE(all.empty());
    EXPECT_NEAR(all.lo.y, 0, 0.02) << "stands on the ground";
    forEach(root, [&](const SceneObject& o) {
      if (!o.get<ShapeCollider>() || o.get<Collider>()->isTrigger) return;
      SCOPED_TRACE(o.path());
      // Both boxes are cut at the same height, so a tall prop is compared only as far up as
      // kReach. With ownOnly set, parts below that have their own collider are left to their own
      // visit in this walk.
      Bounds drawn = drawnBounds(o, kReach, true), body = colliderBounds(o, kReach);
      // A failed ASSERT inside the lambda leaves just this call; the walk goes on to the remaining
      // objects.
      ASSERT_FALSE(drawn.empty()) << "a collider with nothing drawn";
      for (int axis = 0; axis < 3; ++axis) {
        auto get = [axis](Vec3 v) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
        EXPECT_NEAR(get(body.lo), get(drawn.lo), kSlack) << "axis " << axis;
        EXPECT_NEAR(get(body.hi), get(drawn.hi), kSlack) << "axis " << axis;
      }
    });
  }
}

TEST(Props, OnlyPaintAndGlowCastNoShadow) {
  for (const std::string& name : propNames()) {
    SCOPED_TRACE(name);
    ShippedGame g;
    ASSERT_TRUE(loadProp(g, name));
    forEach(g.runtime->scene()->root(), [&](const SceneObject& o) {
      const MeshRenderer* mr = o.get<MeshRenderer>();
      if (!mr) return;
      MeshData m;
      ASSERT_TRUE(meshNamed(mr->mesh, &m)) << o.path();
      Bounds b = drawnBounds(o, 1e9f, true);
      // Measured by height alone: a mesh 0.02 high counts as paint, one 0.1 high does not.
      // Children without a collider count towards the height too.
      bool paint = b.hi.y - b.lo.y < 0.05f;  // lines on the ground
      bool glow = mr->unlit || mr->transparent;
      // Equality checks both directions: a solid mesh that casts no shadow fails, and so does
      // paint or glow that casts one.
      EXPECT_EQ(mr->castShadows, !(paint || glow)) << o.path();
    });
  }
}

TEST(Props, TheGoalZoneWinsWhenTheTruckReachesIt) {
  ShippedGame g;
  ASSERT_TRUE(loadSceneFromText(g, levelWith(include("goal_zone", "WinPoint", {0, 0, 14}))));
  // The run must still be open after these frames, or the win below could not be put down to the
  // truck's move.
  g.frames(30);
  EXPECT_FALSE(levelRunState(g.program).gameEnded);
  SceneObject* goal = g.runtime->scene()->find("WinPoint");
  // The wrapper made by include() and the part's object inside it share a name, hence the doubled
  // path.
  ASSERT_NE(g.runtime->scene()->find("WinPoint/WinPoint"), nullptr);
  Vec3 p = goal->worldPosition();
  EXPECT_NEAR(p.y, 0, 1e-4) << "the wrapper marks the goal on the ground";
  // Puts the body straight onto the goal instead of driving there; the frames that follow give the
  // game time to notice the contact.
  g.runtime->scene()->find("Truck/Body")->setWorldPose({p.x, 1.1f, p.z}, Quat());
  g.frames(3);
  EXPECT_TRUE(levelRunState(g.program).gameEnded);
  // gameEnded is also set by a crash, so the next level's number is what tells a win apart.
  EXPECT_EQ(levelRunState(g.program).nextLevel, 1) << "won, not crashed: " << result(g);
}

TEST(Props, ObstaclesCrashTheTruckAndTheKerbDoesNot) {
  struct Case {
    const char* part;
    Vec3 at;  // placed so the truck standing at the origin touches it
    bool crash;
  } cases[] = {
      {"cone", {0, 0, 3.3f}, true},          {"wall_segment", {1.3f, 0, 0}, true},
      {"parked_car", {2.0f, 0, 0}, true},    {"parked_van", {2.1f, 0, 0}, true},
      {"lamp_post", {1.3f, 0, 0}, true},     {"barrier_gate", {-3.2f, 0, 2.0f}, true},
      {"kerb", {1.3f, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    // A new game for each case, since a crash ends the run and would carry over to the next prop.
    ShippedGame g;
    ASSERT_TRUE(loadSceneFromText(g, levelWith(include(c.part, "Prop", c.at))));
    g.frames(20);
    if (c.crash) {
      EXPECT_TRUE(levelRunState(g.program).gameEnded);
      EXPECT_EQ(result(g), "Crashed !!");
    } else {
      // The kerb is low: lift the truck's body into it to be sure they touch.
      SceneObject* body = g.runtime->scene()->find("Truck/Body");
      // The body is set down again over the kerb's side and then left to the physics for ten
      // frames.
      body->setWorldPose({0.6f, 0.9f, 0}, Quat());
      g.frames(10);
      EXPECT_FALSE(levelRunState(g.program).gameEnded) << result(g);
    }
  }
}

TEST(Props, EachBarrierGateRaisesAndLowersItsOwnPole) {
  ShippedGame g;
  // Only GateB gets the shorter timeUp. The two gates then differ in time, which shows whether a
  // gate moves the other's pole: if B drove A's, A would not stay up while B comes down.
  std::string text = include("barrier_gate", "GateA", {-20, 0, 10}) + include("barrier_gate", "GateB", {10, 0, 10}) +
                     "\n[[set]]\nobject = \"GateB/Post\"\ncomponent = \"Barrier\"\ntimeUp = 2\n";
  ASSERT_TRUE(loadSceneFromText(g, levelWith(text)));
  auto tipHeight = [&](const char* gate) {
    SceneObject* arm = g.runtime->scene()->find(std::string(gate) + "/Pole/Arm");
    // A point 6.3 along the arm's own x axis, near the tip, so a turn of the pole shows up as a
    // large change in height.
    return arm->worldMatrix().transformPoint({6.3f, 0, 0}).y;
  };
  EXPECT_NEAR(tipHeight("GateA"), 1.12f, 0.01f) << "down at the start";
  g.frames(90);  // 1.5 s: both have risen
  EXPECT_GT(tipHeight("GateA"), 6.0f);
  EXPECT_GT(tipHeight("GateB"), 6.0f);
  // 90 + 150 = 240 frames, which at 60 a second makes the 4 s.
  g.frames(150);  // 4 s: B's two seconds up are over and it has come down; A is still up
  EXPECT_GT(tipHeight("GateA"), 6.0f);
  EXPECT_NEAR(tipHeight("GateB"), 1.12f, 0.05f);
  // The gates stand well away from the truck at the origin, so their moving poles must not end the
  // run.
  EXPECT_FALSE(levelRunState(g.program).gameEnded);
}
