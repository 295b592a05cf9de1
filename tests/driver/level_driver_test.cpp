// Every shipped level is won by a driver that only touches the on-screen pedals and wheel,
// within the level's time; the stars and records that follow are the ones the rules give.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driving/kontrolmobile.h"
#include "levelplay/LevelManager.h"
#include "levelplay/progress.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "tests/driver/courses.h"
#include "tests/scenario/shipped_game.h"

using namespace zb;
using namespace zb::test;
using zb::driver::courseFor;
using zb::driver::TouchDriver;

namespace {

struct LevelRun {
  bool ended = false;
  std::string result;
  int secondsLeft = 0;
  int stars = 0;
  int time = 0, timeFor3Stars = 0, timeFor2Stars = 0;
  driver::DriveLog log;
};

// Loads the level select first, as the game does, so the progress holder knows the level count.
bool openLevel(ShippedGame& g, int n) {
  if (!g.load("main_menu")) return false;
  g.frame();
  return g.load("level_" + std::to_string(n));
}

LevelRun drive(ShippedGame& g, int n) {
  LevelRun r;
  auto* lm = g.runtime->scene()->find("Level")->get<LevelManager>();
  r.time = lm->time;
  r.timeFor3Stars = lm->timeFor3Stars;
  r.timeFor2Stars = lm->timeFor2Stars;
  TouchDriver d(*g.runtime, courseFor(n));
  // The clock ends the level at its time; a little past it shows a run that never ended.
  for (int f = 0; f < (r.time + 2) * 60 && !levelRunState(g.program).gameEnded; ++f) g.frame(d.nextEvents());
  r.ended = levelRunState(g.program).gameEnded;
  r.result = g.runtime->scene()->find("UI/Results/ResultLabel")->get<OverlayText>()->text;
  r.secondsLeft = lm->time;
  r.stars = lm->lastRating();
  r.log = d.log();
  return r;
}

int ratingFor(int left, int three, int two) { return left >= three ? 3 : left >= two ? 2 : 1; }

// Whether a finger went down on one of the driving controls.
bool onAControl(ShippedGame& g, Vec2 p) {
  Scene* s = g.runtime->scene();
  for (const char* path : {"UI/Controls/Gas", "UI/Controls/Brake", "UI/Controls/GearUp", "UI/Controls/GearDown"})
    if (s->find(path)->get<OverlayImage>()->hitTest(p)) return true;
  auto* wheel = s->find("UI/Controls/Wheel")->get<kontrolmobile>();
  return wheel->wheelPosition.contains({p.x, static_cast<float>(g.runtime->height()) - p.y});
}

}  // namespace

class DrivenLevel : public ::testing::TestWithParam<int> {};

TEST_P(DrivenLevel, WonThroughTheTouchControlsWithinItsTime) {
  int n = GetParam();
  ShippedGame g;
  ASSERT_TRUE(openLevel(g, n));
  LevelRun r = drive(g, n);
  std::printf("level %2d: won with %2d s left of %2d (3 stars from %2d, 2 from %2d): %d stars, %ld frames, %.1f s at gates\n", n,
              r.secondsLeft, r.time, r.timeFor3Stars, r.timeFor2Stars, r.stars, r.log.frames, r.log.gateWaitSeconds);

  ASSERT_TRUE(r.ended) << "the level neither was won nor lost";
  EXPECT_NE(r.result, "Crashed !!");
  EXPECT_NE(r.result, "Time Out!");
  ASSERT_GT(r.stars, 0) << "not a win: " << r.result;
  EXPECT_GT(r.secondsLeft, 0);
  int want = ratingFor(r.secondsLeft, r.timeFor3Stars, r.timeFor2Stars);
  EXPECT_EQ(r.stars, want);
  EXPECT_EQ(g.memoryPrefs.getString(starKey(n), ""), std::to_string(want));
  Scene* s = g.runtime->scene();
  if (n < driver::kLevelCount) {
    EXPECT_EQ(g.memoryPrefs.getString(unlockKey(n + 1), ""), "unlocked");
    EXPECT_TRUE(s->find("UI/Results/Next")->shownSelf());
  } else {
    EXPECT_EQ(r.result, "Congratulations! You've unlocked all levels");
    EXPECT_FALSE(s->find("UI/Results/Next")->shownSelf()) << "the last level has no next button";
  }

  // Touches only, and every finger began on a driving control.
  ASSERT_FALSE(r.log.events.empty());
  // (The controls are hidden once the level ends; their rectangles stay where they were drawn.)
  s->find("UI/Controls")->setShown(true);
  for (const auto& [frame, e] : r.log.events) {
    ASSERT_TRUE(e.type == InputEvent::FingerDown || e.type == InputEvent::FingerMove || e.type == InputEvent::FingerUp);
    if (e.type == InputEvent::FingerDown) {
      EXPECT_TRUE(onAControl(g, e.position)) << "frame " << frame << " at " << e.position.x << ", " << e.position.y;
    }
  }
  EXPECT_EQ(g.runtime->componentErrors(), 0u);
  std::vector<std::string> w = g.warnings();
  EXPECT_TRUE(w.empty()) << w.front();
}

INSTANTIATE_TEST_SUITE_P(Course, DrivenLevel, ::testing::Range(1, driver::kLevelCount + 1),
                         [](const ::testing::TestParamInfo<int>& i) { return "level_" + std::to_string(i.param); });

// The same touches, played back as an input script, give the same run.
TEST(DrivenLevelReplay, TheRecordedTouchesWinTheSameWay) {
  int n = 9;
  ShippedGame first;
  ASSERT_TRUE(openLevel(first, n));
  LevelRun a = drive(first, n);
  ASSERT_GT(a.stars, 0) << a.result;

  ShippedGame again;
  ASSERT_TRUE(openLevel(again, n));
  InputScript touches;
  std::string err;
  ASSERT_TRUE(touches.parse(driver::inputScriptText(a.log), "level_9 touches", &err)) << err;
  // Script frames count from the level's first frame; the runtime's count runs on from the menu.
  uint64_t base = again.runtime->frameCount();
  for (uint64_t f = 1; f <= touches.lastFrame(); ++f)
    for (const InputEvent& e : touches.eventsFor(f)) again.script.add(f + base, e);
  for (int f = 0; f < (a.time + 2) * 60 && !levelRunState(again.program).gameEnded; ++f) again.frame();
  auto* lm = again.runtime->scene()->find("Level")->get<LevelManager>();
  EXPECT_EQ(lm->lastRating(), a.stars);
  EXPECT_EQ(lm->time, a.secondsLeft);
}

// The course as a table: every level's time and thresholds in order, and the trailer levels
// spread through it, each with its goal on the trailer.
TEST(LevelTable, TimesThresholdsAndTrailerLevels) {
  std::vector<int> trailers;
  for (int n = 1; n <= driver::kLevelCount; ++n) {
    SCOPED_TRACE("level_" + std::to_string(n));
    ShippedGame g;
    ASSERT_TRUE(openLevel(g, n));
    g.frame();
    auto* lm = g.runtime->scene()->find("Level")->get<LevelManager>();
    EXPECT_GT(lm->time, lm->timeFor3Stars);
    EXPECT_GT(lm->timeFor3Stars, lm->timeFor2Stars);
    EXPECT_GT(lm->timeFor2Stars, 0);
    SceneObject* goal = g.runtime->scene()->findAnywhere("WinPoint");
    ASSERT_NE(goal, nullptr);
    std::string task = g.runtime->scene()->find("UI/Task")->get<OverlayText>()->text;
    if (lm->romorkgereklimi) {
      trailers.push_back(n);
      EXPECT_EQ(task, "Task: Attach the trailer");
      EXPECT_EQ(goal->path(), "Trailer/Body/WinPoint");
    } else {
      EXPECT_EQ(task, "Task: Park in the parking zone");
      EXPECT_EQ(goal->parent(), &g.runtime->scene()->root());
    }
  }
  ASSERT_GE(trailers.size(), 4u);
  EXPECT_LE(trailers.front(), 5) << "the first trailer comes early";
  EXPECT_GE(trailers.back(), 13) << "and the last late";
  for (size_t i = 1; i < trailers.size(); ++i) EXPECT_GE(trailers[i] - trailers[i - 1], 2) << "spread, not bunched";
}
