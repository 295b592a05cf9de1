// Watching the run: a level played through the touch controls at a window's uneven frame times,
// then its replay from the result panel, headless. The replay's telemetry is the run's, frame for
// frame; it ends on the attempt's own result, with nothing written again and no advert shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levelplay/LevelManager.h"
#include "levelplay/progress.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/runtime/scene_replay.h"
#include "platform/vehicle/vehicle_physics.h"
#include "platform/vehicle/telemetry.h"
#include "tests/driver/courses.h"
#include "tests/scenario/shipped_game.h"

using namespace zb;
using namespace zb::test;

namespace {

// The truck's columns of a telemetry line: all but the frame number and the game time.
std::string truckColumns(const TelemetryRow& r) {
  std::string line = telemetryLine(r);
  return line.substr(line.find(',', line.find(',') + 1) + 1);
}

// Frame times as a window gives them: mostly a 60th of a second, some late, some early.
double windowFrameTime(size_t i) {
  static const double kTimes[] = {1 / 60.0, 1 / 60.0, 1 / 45.0, 1 / 90.0, 1 / 60.0, 1 / 30.0, 1 / 120.0};
  return kTimes[i % std::size(kTimes)];
}

struct Watcher {
  ShippedGame& g;
  bool window = false;  // frames at a window's uneven times, else headless ones
  std::vector<std::string> rows;
  void frame(const std::vector<InputEvent>& events = {}) {
    if (window) g.runtime->runFrame(windowFrameTime(rows.size()), events);
    else g.frame(events);
    TelemetryRow r;
    if (telemetryRowOf(*g.runtime, &r)) rows.push_back(truckColumns(r));
  }
  bool shown(const char* path) { return g.runtime->scene()->find(path)->shownSelf(); }
  LevelManager* level() { return g.runtime->scene()->find("Level")->get<LevelManager>(); }
  // Taps the result panel's replay button and plays the replay for at most `frames` frames, or
  // until the result panel is back.
  void watch(int frames) {
    rows.clear();
    Vec2 c = g.centreOf("UI/Results/Watch");
    g.frame({fingerDown(0, c.x, c.y)});
    frame({fingerUp(0, c.x, c.y)});
    for (int f = 1; f < frames && !shown("UI/Results"); ++f) frame();
  }
};

}  // namespace

TEST(WatchTheRun, TheReplayIsTheRunFrameForFrameAndEndsOnItsResult) {
  const int n = 9;  // forwards into the yard, then backing round into the bay
  ShippedGame g;
  ASSERT_TRUE(g.load("main_menu"));
  g.frame();
  ASSERT_TRUE(g.load("level_" + std::to_string(n)));
  // The attempt as in a window; the replay headless.
  Watcher run{g, true};
  // A gear down and up again before setting off, so the replay has gear changes to make.
  for (const char* gear : {"UI/Controls/GearDown", "UI/Controls/GearUp"}) {
    Vec2 c = g.centreOf(gear);
    run.frame({fingerDown(9, c.x, c.y)});
    run.frame({fingerUp(9, c.x, c.y)});
    for (int i = 0; i < 30; ++i) run.frame();
  }
  driver::TouchDriver d(*g.runtime, driver::courseFor(n));
  for (int f = 0; f < 60 * 60 && !levelRunState(g.program).gameEnded; ++f) run.frame(d.nextEvents());
  ASSERT_TRUE(levelRunState(g.program).gameEnded);
  for (int f = 0; f < 90; ++f) run.frame();  // the panel up, the truck coming to rest
  LevelResult result = run.level()->result();
  ASSERT_GT(result.stars, 0) << result.message;
  // Anything the replay wrote would show: the records as a sentinel, the advert counter as it is.
  g.memoryPrefs.setString(starKey(n), "sentinel");
  g.memoryPrefs.setString(unlockKey(n + 1), "sentinel");
  int adCount = g.memoryPrefs.getInt("carpmak", -1);

  Watcher replay{g};
  replay.watch(60 * 60);
  ASSERT_TRUE(replay.shown("UI/Results")) << "the replay came back to the result panel";
  EXPECT_FALSE(replay.shown("UI/ReplayBar"));
  ASSERT_GE(replay.rows.size(), run.rows.size() - 40) << "the replay showed the whole attempt";
  size_t compared = std::min(run.rows.size(), replay.rows.size());
  for (size_t i = 0; i < compared; ++i) ASSERT_EQ(replay.rows[i], run.rows[i]) << "frame " << i + 1 << " of the level";

  LevelResult back = replay.level()->result();
  EXPECT_EQ(back.message, result.message);
  EXPECT_EQ(back.starsPicture, result.starsPicture);
  EXPECT_EQ(back.nextShown, result.nextShown);
  EXPECT_EQ(g.memoryPrefs.getString(starKey(n), ""), "sentinel") << "the replay saved no record";
  EXPECT_EQ(g.memoryPrefs.getString(unlockKey(n + 1), ""), "sentinel");
  EXPECT_EQ(g.memoryPrefs.getInt("carpmak", -1), adCount);
  EXPECT_FALSE(replay.shown("UI/AdShow")) << "no advert on the way back";
  EXPECT_TRUE(levelRunState(g.program).gameEnded);

  // Watched again and left half way: the panel is back at once, with the same result.
  Watcher again{g};
  again.watch(200);
  EXPECT_TRUE(again.shown("UI/ReplayBar"));
  EXPECT_TRUE(again.shown("UI/CameraButton")) << "the view can be switched while watching";
  EXPECT_FALSE(again.shown("UI/Controls"));
  EXPECT_TRUE(again.shown("Truck/Body/Dashboard")) << "the attempt's speed and gear show";
  EXPECT_EQ(again.rows, std::vector<std::string>(run.rows.begin(), run.rows.begin() + 200));
  Vec2 leave = g.centreOf("UI/ReplayBar/Leave");
  g.frame({fingerDown(0, leave.x, leave.y)});
  EXPECT_TRUE(again.shown("UI/Results"));
  EXPECT_EQ(again.level()->result().message, result.message);
  // A retry from there is a fresh attempt, recorded anew and played by the player.
  g.frame({fingerUp(0, leave.x, leave.y)});
  g.tapImage("UI/Results/Retry");
  g.frames(3);
  EXPECT_TRUE(again.shown("UI/Controls"));
  EXPECT_FALSE(again.shown("UI/ReplayBar"));
}

TEST(WatchTheRun, AReplayThatDoesNotLoadLeavesNoneWaiting) {
  // The replay is asked for, but another scene starts instead (as when the level fails to load
  // and the level select comes up): the next visit of the level is a fresh attempt.
  ShippedGame g;
  ASSERT_TRUE(g.load("level_1"));
  g.frames(30);
  g.runtime->scene()->find("Level")->get<LevelManager>()->GameOver("Time Out!");
  g.frames(3);
  sceneReplay(g.program).next = "level_1";  // what the replay button asks
  ASSERT_TRUE(g.load("main_menu"));
  g.frame();
  EXPECT_FALSE(sceneReplay(g.program).playing);
  ASSERT_TRUE(g.load("level_1"));
  g.frames(3);
  auto* truck = g.runtime->scene()->find("Truck/Body")->get<VehiclePhysics>();
  EXPECT_TRUE(truck->recording());
  EXPECT_FALSE(truck->replaying());
  EXPECT_TRUE(g.runtime->scene()->find("UI/Controls")->shownSelf());
  EXPECT_FALSE(g.runtime->scene()->find("UI/ReplayBar")->shownSelf());
}
