// The level run: clock, task line, loss by time, star rating and the records a win writes.
#include <gtest/gtest.h>

#include <limits>

#include "levelplay/GameManager.h"
#include "levelplay/LevelManager.h"
#include "levelplay/level_texts.h"
#include "levelplay/progress.h"
#include "platform/overlay/overlay.h"
#include "platform/prefs/memory_prefs.h"
#include "tests/levelplay/level_fixture.h"

using namespace zb;
using namespace zb::test;

namespace {
// Needs a loaded level scene. The pointer belongs to that scene, so tests fetch it anew instead of
// keeping it across a load.
LevelManager* manager(LevelGame& g) { return g.runtime->scene()->find("Level")->get<LevelManager>(); }
}  // namespace

// Reaching a limit is enough: 20 against 20 gives three stars, 19 gives two, 9 gives one. Below
// both limits the rating stays at one, even for -1 against limits of 0.
TEST(LevelTexts, StarRatingGivesTheHigherRatingOnEquality) {
  struct Case {
    int time, t3, t2, stars;
  } cases[] = {{20, 20, 10, 3}, {19, 20, 10, 2}, {10, 20, 10, 2}, {9, 20, 10, 1}, {0, 20, 10, 1}, {-1, 0, 0, 1}};
  for (auto c : cases) EXPECT_EQ(starRating(c.time, c.t3, c.t2), c.stars) << c.time;
}

// The name is split at underscores and the second piece counts, so "level_12_b" still gives 12. A
// missing or non-numeric piece becomes 0 instead of an error.
TEST(LevelTexts, LevelIdIsTheSecondPieceOfTheSceneName) {
  EXPECT_EQ(LevelId("level_3"), "3");
  EXPECT_EQ(LevelId("level_12_b"), "12");
  EXPECT_EQ(levelNumber("level_17"), 17);
  EXPECT_EQ(levelNumber("free"), 0) << "no number: played as a level outside the records";
  EXPECT_EQ(levelNumber("level_x"), 0);
}

// An unknown code such as "fr" makes the call return false; there is no silent fallback to another
// language, so callers have to check the result.
TEST(LevelTexts, EveryLanguageColumnAndUnknownCodes) {
  std::string s;
  ASSERT_TRUE(taskLine("ru", true, &s));
  EXPECT_EQ(s, "Задача: Прикрепите трейлер");
  ASSERT_TRUE(ratingMessage("alman", 2, &s));
  EXPECT_EQ(s, "Good job!");
  ASSERT_TRUE(allLevelsMessage("tr", &s));
  EXPECT_EQ(s, "Tebrikler! Tum leveleri bitirdiniz.");
  EXPECT_FALSE(taskLine("fr", false, &s));
}

// The end flag is set beforehand, as if left over from an earlier run, so the check shows that
// starting a level resets the shared run state.
TEST(LevelRun, StartWritesTheTaskAndClearsTheEndFlag) {
  LevelGame g;
  levelRunState(g.program).gameEnded = true;
  ASSERT_TRUE(g.loadLevel("level_2", {.trailer = true}));
  g.frame();
  EXPECT_EQ(g.text("Task"), "Task: Attach the trailer");
  EXPECT_FALSE(levelRunState(g.program).gameEnded);
  EXPECT_TRUE(levelRunState(g.program).requireTrailerToWin);
  EXPECT_EQ(g.text("Timer"), "30") << "nothing written before the first tick";
}

TEST(LevelRun, ClockTicksEverySecondAndRunsOutWithTimeOut) {
  LevelGame g;
  ASSERT_TRUE(g.loadLevel("level_3"));
  g.frames(60);  // start at frame 1 (t = 1/60); first tick at t = 1 + 1/60
  EXPECT_EQ(g.text("Timer"), "30");
  g.frame();
  EXPECT_EQ(g.text("Timer"), "29");
  EXPECT_TRUE(g.shown("Controls")) << "every tick shows the controls";
  // 28 more ticks take 29 down to 1, one second short of the end. The next 60 frames bring the
  // tick to 0, and that tick itself ends the run.
  g.frames(28 * 60);
  EXPECT_EQ(g.text("Timer"), "1");
  EXPECT_FALSE(levelRunState(g.program).gameEnded);
  g.frames(60);
  EXPECT_EQ(g.text("Timer"), "0");
  EXPECT_TRUE(levelRunState(g.program).gameEnded);
  EXPECT_EQ(g.text("Results/ResultLabel"), "Time Out!");
  EXPECT_TRUE(g.shown("Results"));
  EXPECT_FALSE(g.shown("Results/Next"));
  EXPECT_FALSE(g.shown("Controls"));
  EXPECT_FALSE(g.shown("Pause"));
  EXPECT_FALSE(g.shown("CameraButton"));
  // Three seconds' worth of frames; a clock still running would show -3.
  g.frames(180);
  EXPECT_EQ(g.text("Timer"), "0") << "the clock does not tick after the end";
  EXPECT_EQ(g.memoryPrefs.list().size(), 0u) << "a loss writes no record";
}

// The first tick takes 0 to -1 and still counts as time out, so the end is zero or less, not
// exactly zero.
TEST(LevelRun, LevelWithNoTimeShowsMinusOneAndIsLost) {
  LevelGame g;
  ASSERT_TRUE(g.loadLevel("level_3", {.time = 0}));
  g.frames(61);
  EXPECT_EQ(g.text("Timer"), "-1");
  EXPECT_EQ(g.text("Results/ResultLabel"), "Time Out!");
}

// Both ends of the int range would overflow, which is undefined for signed numbers: one less than
// the lowest time, and one more than the highest level number. Each value is held at its limit
// instead, and the run otherwise ends as usual.
TEST(LevelRun, TheLowestTimeTimesOutAndTheHighestLevelNumberDoesNotOverflow) {
  LevelGame g;
  ASSERT_TRUE(g.loadLevel("level_3", {.time = std::numeric_limits<int>::min()}));
  g.frames(61);
  EXPECT_EQ(g.text("Timer"), "-2147483648") << "the clock stays at the lowest time instead of wrapping";
  EXPECT_EQ(g.text("Results/ResultLabel"), "Time Out!");

  LevelGame last;
  ASSERT_TRUE(last.loadLevel("level_2147483647"));
  last.frame();
  manager(last)->Win();
  EXPECT_EQ(levelRunState(last.program).nextLevel, std::numeric_limits<int>::max());
  EXPECT_EQ(last.memoryPrefs.list().size(), 0u) << "a level outside the records writes nothing";
  EXPECT_TRUE(last.shown("Results/Next"));
}

// One win and what it must leave behind. timeLeft is measured against the fixture's limits of 20
// and 10 seconds.
struct WinCase {
  const char* scene;
  int timeLeft;
  int stars;
  const char* message;
  const char* unlockKey;  // nullptr: no unlock written
  bool nextShown;
};

TEST(LevelRun, WinRatesWritesTheRecordsAndShowsTheResult) {
  // 20 and 10 sit exactly on the limits and still earn the higher rating. Level 17 is the last of
  // 17: it earns three stars, but the closing message replaces "Excellent!", nothing is unlocked
  // and Next is hidden.
  const WinCase cases[] = {
      {"level_1", 20, 3, "Excellent!", "level2", true},
      {"level_5", 10, 2, "Good job!", "level6", true},
      {"level_16", 3, 1, "Could be better..", "level17", true},
      {"level_17", 25, 3, "Congratulations! You've unlocked all levels", nullptr, false},
  };
  for (const WinCase& c : cases) {
    SCOPED_TRACE(c.scene);
    LevelGame g;
    // The level scene holds no GameManager to fill in the total, so it is set by hand; without it
    // level 17 would not be known as the last one.
    progressTables(g.program).totalLevels = 17;
    ASSERT_TRUE(g.loadLevel(c.scene));
    g.frame();
    // Set after the first frame and right before the win, so no tick can change the value that is
    // rated.
    manager(g)->time = c.timeLeft;
    manager(g)->Win();
    int level = levelNumber(c.scene);
    EXPECT_EQ(g.memoryPrefs.getString(starKey(level), "none"), std::to_string(c.stars));
    if (c.unlockKey) {
      EXPECT_EQ(g.memoryPrefs.getString(c.unlockKey, "none"), "unlocked");
    }
    // Counting the records catches a write under an unexpected key, which the checks by name would
    // not see.
    EXPECT_EQ(g.memoryPrefs.list().size(), c.unlockKey ? 2u : 1u);
    EXPECT_EQ(g.text("Results/ResultLabel"), c.message);
    EXPECT_EQ(g.shown("Results/Next"), c.nextShown);
    // The next level is one higher even after the last level, where it becomes 18 although no such
    // level is offered.
    EXPECT_EQ(levelRunState(g.program).nextLevel, level + 1);
    auto* stars = g.runtime->scene()->find("Results/Stars")->get<OverlayImage>();
    // Stops the test before the next line reads through the pointer.
    ASSERT_NE(stars->picture, nullptr);
    EXPECT_EQ(stars->picture->name, "Stars_" + std::to_string(c.stars));
  }
}

// One second left is below both limits and earns one star. The record holds the latest result, not
// the best, so the stored 3 is lost.
TEST(LevelRun, LatestWinReplacesABetterStarRecord) {
  LevelGame g;
  g.memoryPrefs.setString("level5star", "3");
  ASSERT_TRUE(g.loadLevel("level_5"));
  g.frame();
  manager(g)->time = 1;
  manager(g)->Win();
  EXPECT_EQ(g.memoryPrefs.getString("level5star", ""), "1");
}

// A store that writes down, for each write, how many batches were open around it.
class BatchWatch final : public MemoryPrefs {
 public:
  // Notes the write and then passes it on, so the store still holds the value and can be read back
  // afterwards.
  void setString(std::string_view key, std::string_view value) override {
    writes.push_back(std::string(key) + (depth_ > 0 ? " in a batch" : " alone"));
    MemoryPrefs::setString(key, value);
  }
  void setInt(std::string_view key, int32_t value) override {
    writes.push_back(std::string(key) + (depth_ > 0 ? " in a batch" : " alone"));
    MemoryPrefs::setInt(key, value);
  }
  // Batches are counted instead of flagged, so a nested batch does not look like the end of the
  // outer one; "end" is noted when the count returns to 0.
  void beginBatch() override { ++depth_; }
  void endBatch() override {
    if (--depth_ == 0) writes.push_back("end");
  }
  std::vector<std::string> writes;

 private:
  int depth_ = 0;
};

// The win's two records go to the disk in one sync: both are written inside one batch.
TEST(LevelRun, AWinWritesItsStarAndUnlockRecordsInOneBatch) {
  LevelGame g;
  progressTables(g.program).totalLevels = 17;
  BatchWatch store;
  // Replaced before the load, so the level uses the watching store from its first frame on.
  g.program.prefs = &store;
  ASSERT_TRUE(g.loadLevel("level_3"));
  g.frame();
  // Drops whatever loading and starting wrote, leaving the win's own writes to compare.
  store.writes.clear();
  manager(g)->Win();
  // The comparison fixes the order as well, star before unlock. Two separate batches would show a
  // second "end" between the records.
  EXPECT_EQ(store.writes, (std::vector<std::string>{"level3star in a batch", "level4 in a batch", "end"}));
  EXPECT_EQ(store.getString("level4", ""), "unlocked");
}

// Level 18 lies beyond the 17 recorded ones. It is neither the last level nor part of the records,
// so it gets the normal message and a Next button but leaves the store empty.
TEST(LevelRun, WinOutsideTheRecordedLevelsRatesButWritesNothing) {
  LevelGame g;
  progressTables(g.program).totalLevels = 17;
  ASSERT_TRUE(g.loadLevel("level_18"));
  g.frame();
  manager(g)->Win();
  EXPECT_TRUE(g.memoryPrefs.list().empty());
  EXPECT_EQ(g.text("Results/ResultLabel"), "Excellent!");
  EXPECT_TRUE(g.shown("Results/Next"));
}

// The tables stay empty until a GameManager starts, and it reads the store again on a later frame,
// so a record written between frames is seen after the next one.
TEST(ProgressHolder, FreshInstallAndRecordsSeenFromTheNextRefresh) {
  LevelGame g;
  EXPECT_EQ(progressTables(g.program).totalLevels, 0) << "before any holder started";
  g.writeScene("menu", "[[object]]\nname = \"GM\"\n[[object.component]]\ntype = \"GameManager\"\n");
  ASSERT_TRUE(g.load("menu"));
  g.frame();
  ProgressTables& t = progressTables(g.program);
  EXPECT_EQ(t.totalLevels, 17);
  // The tables count from 0, so index 0 is level 1, the one level open on a fresh install.
  // EstadoNivel and EstrellasNivel below take the level number itself.
  EXPECT_EQ(t.levels[0], "unlocked");
  for (int i = 1; i < 17; ++i) EXPECT_EQ(t.levels[i], "locked");
  for (int i = 0; i < 17; ++i) EXPECT_EQ(t.levelStars[i], "0");
  g.memoryPrefs.setString("level1star", "2");
  g.memoryPrefs.setString("level2", "unlocked");
  // The capital letter makes this a different text, so level 3 must stay closed.
  g.memoryPrefs.setString("level3", "Unlocked");  // only the exact text counts
  g.frame();
  auto* gm = g.runtime->scene()->find("GM")->get<GameManager>();
  EXPECT_EQ(gm->EstadoNivel(2), "unlocked");
  EXPECT_EQ(gm->EstrellasNivel(1), "2");
  EXPECT_FALSE(isUnlockedText(gm->EstadoNivel(3)));
}
