// Goal and crash through real physics with a box the test moves, and the barrier gate's timetable.
#include <gtest/gtest.h>

#include "levelplay/Barrier.h"
#include "levelplay/LevelManager.h"
#include "platform/physics/animation.h"
#include "tests/levelplay/level_fixture.h"

using namespace zb;
using namespace zb::test;

namespace {

// The boxes stand apart from each other and from the fixture's goal and wall, so each move of the
// truck meets one of them at a time.
const char* kBoundaries = R"(
[[object]]
name = "Plane"
position = [0, 1, 5]
[[object.component]]
type = "BoxCollider"
[[object]]
name = "arabaengel"
position = [0, 1, -5]
[[object.component]]
type = "BoxCollider"
[[object]]
name = "ground"
position = [5, 1, 5]
[[object.component]]
type = "BoxCollider"
)";

// Sets the position at once, so the truck touches nothing on the way; physics sees the contact on
// a following step. Unlike moveTruck it can also leave the line z = 0.
void moveTo(LevelGame& g, Vec3 p) { g.runtime->scene()->find("Truck")->setLocalPosition(p); }

}  // namespace

// x = 10 is the centre of WinPoint. Hardly any time has passed, so the 30 seconds left beat the
// limit of 20 and give three stars.
TEST(Goal, DrivingIntoWinPointWinsOnTheNextPhysicsStep) {
  LevelGame g;
  ASSERT_TRUE(g.loadLevel("level_4"));
  g.frames(3);
  EXPECT_FALSE(levelRunState(g.program).gameEnded);
  g.moveTruck(10);
  g.frames(2);
  EXPECT_TRUE(levelRunState(g.program).gameEnded);
  EXPECT_EQ(g.memoryPrefs.getString("level4star", ""), "3");
  EXPECT_EQ(g.memoryPrefs.getString("level5", ""), "unlocked");
  EXPECT_TRUE(g.shown("Results"));
  EXPECT_EQ(g.text("Results/ResultLabel"), "Excellent!");
}

TEST(Goal, EnteringTheGoalAfterTimeOutChangesNothing) {
  LevelGame g;
  ASSERT_TRUE(g.loadLevel("level_4", {.time = 1}));
  // The first tick comes at frame 61 and takes the single second to 0, so 62 frames are enough to
  // lose by time.
  g.frames(62);
  ASSERT_EQ(g.text("Results/ResultLabel"), "Time Out!");
  g.moveTruck(10);
  g.frames(5);
  EXPECT_EQ(g.text("Results/ResultLabel"), "Time Out!");
  EXPECT_FALSE(g.memoryPrefs.hasKey("level4star"));
}

// The harmless names come first because a crash ends the run, and after that no further contact
// could be judged. The fixture's own floor is named "Ground", so the lower-case box shows that
// names are compared with their case.
TEST(Crash, TouchingAnObstacleLosesAndTheHarmlessNamesDoNot) {
  LevelGame g;
  ASSERT_TRUE(g.loadLevel("level_4", {.extra = kBoundaries}));
  g.frames(2);
  moveTo(g, {0, 0.6f, 4.2f});  // touches "Plane"
  g.frames(3);
  moveTo(g, {0, 0.6f, -4.2f});  // touches "arabaengel"
  g.frames(3);
  EXPECT_FALSE(levelRunState(g.program).gameEnded) << "harmless names never end the level";
  moveTo(g, {5, 0.6f, 4.2f});  // touches "ground": differs only in letter case
  g.frames(3);
  EXPECT_TRUE(levelRunState(g.program).gameEnded);
  EXPECT_EQ(g.text("Results/ResultLabel"), "Crashed !!");
  EXPECT_FALSE(g.shown("Results/Next"));
}

TEST(Crash, ACrashAfterAWinChangesNothing) {
  LevelGame g;
  ASSERT_TRUE(g.loadLevel("level_4"));
  g.frames(2);
  g.moveTruck(10);
  g.frames(2);
  ASSERT_EQ(g.text("Results/ResultLabel"), "Excellent!");
  // The wall's centre is at x = -10, only 0.7 away, so the boxes overlap. The earlier win must
  // still stand, along with its Next button.
  g.moveTruck(-9.3f);  // into the wall
  g.frames(3);
  EXPECT_EQ(g.text("Results/ResultLabel"), "Excellent!");
  EXPECT_TRUE(g.shown("Results/Next"));
}

namespace {

// The lowered pole is 4 long around z = 8 and so bars z from 6 to 10. The clips mirror each other,
// each starting at the pose where the other ends, so the pole does not jump when they alternate.
const char* kGate = R"(
[[object]]
name = "Gate"
[[object.component]]
type = "Barrier"
barrierTube = "Gate/Pole"
[[object]]
name = "Pole"
parent = "Gate"
position = [0, 1, 8]
[[object.component]]
type = "BoxCollider"
size = [0.2, 0.2, 4]
[[object.component]]
type = "Animation"
clips = [
  { name = "BarrierUp", length = 1, keys = [ { time = 0, rotation = [0, 0, 0] }, { time = 1, rotation = [-80, 0, 0] } ] },
  { name = "BarrierDown", length = 1, keys = [ { time = 0, rotation = [-80, 0, 0] }, { time = 1, rotation = [0, 0, 0] } ] },
]
)";

// Records the frame number and clip name of each start seen while watching. The Animation pointer
// is taken once, so the scene must not be reloaded during a watch.
struct GateLog {
  std::vector<std::pair<uint64_t, std::string>> starts;
  void watch(LevelGame& g, int frames) {
    auto* anim = g.runtime->scene()->find("Gate/Pole")->get<Animation>();
    for (int i = 0; i < frames; ++i) {
      std::string before = anim->playingClip();
      float t = anim->clipTime();
      g.frame();
      // A new name shows a change of clip; a clip time that went backwards shows the same clip
      // started again, which the name alone would miss.
      if (anim->isPlaying() && (anim->playingClip() != before || anim->clipTime() < t))
        starts.emplace_back(g.runtime->frameCount(), anim->playingClip());
    }
  }
};

}  // namespace

// Each movement starts 301 frames after the one before: 1, 302, 603. The 60 second level outlasts
// the 700 watched frames, about 11.7 seconds, so the clock cannot end the run first.
TEST(Barrier, RisesAtStartLowersFiveSecondsLaterAndRisesAgainAtTen) {
  LevelGame g;
  ASSERT_TRUE(g.loadLevel("level_6", {.time = 60, .extra = kGate}));
  GateLog log;
  log.watch(g, 700);
  // Stops the test here when starts are missing, since the lines below index the list.
  ASSERT_GE(log.starts.size(), 3u);
  EXPECT_EQ(log.starts[0], (std::pair<uint64_t, std::string>{1, "BarrierUp"}));
  // Up for 5 s from frame 1 (t = 1/60): the wait ends at frame 301, the lowering starts on the
  // first frame after, 302; the next rise likewise at 603.
  EXPECT_EQ(log.starts[1], (std::pair<uint64_t, std::string>{302, "BarrierDown"}));
  EXPECT_EQ(log.starts[2], (std::pair<uint64_t, std::string>{603, "BarrierUp"}));
}

// Paused frames still raise the frame count but add nothing to the wait, so the lowering moves
// from 302 to 902. The watch covers frames 701 to 950 and so includes it.
TEST(Barrier, PausedGameHoldsTheWait) {
  LevelGame g;
  ASSERT_TRUE(g.loadLevel("level_6", {.time = 60, .extra = kGate}));
  g.frames(100);
  g.runtime->setTimeScale(0);
  g.frames(600);
  auto* gate = g.runtime->scene()->find("Gate")->get<Barrier>();
  EXPECT_EQ(gate->barrierState, "up");
  EXPECT_TRUE(gate->waiting);
  g.runtime->setTimeScale(1);
  GateLog log;
  log.watch(g, 250);
  ASSERT_FALSE(log.starts.empty());
  EXPECT_EQ(log.starts[0].second, "BarrierDown");
  EXPECT_EQ(log.starts[0].first, 302u + 600u);
}

TEST(Barrier, HittingTheLoweredPoleCrashesAndTheEndFreezesTheGate) {
  LevelGame g;
  ASSERT_TRUE(g.loadLevel("level_6", {.time = 60, .extra = kGate}));
  // The pole is down again from about 6 s; the truck is driven into its path then.
  g.frames(420);
  // z = 7.6 is within the 6 to 10 that the lowered pole covers. Frame 420 lies between the
  // lowering at 302 and the next rise at 603.
  moveTo(g, {0, 0.6f, 7.6f});
  g.frames(3);
  EXPECT_EQ(g.text("Results/ResultLabel"), "Crashed !!");
  SceneObject* pole = g.runtime->scene()->find("Gate/Pole");
  Vec3 pose = pole->localRotation();
  // These frames run past 603, where a gate still working would rise and change the pose.
  g.frames(400);
  EXPECT_FALSE(pole->get<Animation>()->isPlaying());
  EXPECT_EQ(pole->localRotation(), pose);
}
