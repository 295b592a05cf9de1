// How much faster than real time the headless level driver plays each shipped level, start-up
// included: the level select and the level load as the game does them, then the driven run to
// its end, on the same program the tests play (headless, nothing drawn, pictures by size only).
// Prints per level the game time, the wall time (median of --runs), the first run's wall time
// (the level's own file not yet parsed in this process; the parts every level shares are, after
// the first level) and the ratio of game to median wall time, then the ratio over all levels; the
// goal is 2000 or more.
//   drive_bench [--runs N] [LEVEL...]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "levelplay/LevelManager.h"
#include "levelplay/progress.h"
#include "platform/ads/house_ads.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_physics.h"
#include "platform/prefs/memory_prefs.h"
#include "platform/render/graphics.h"
#include "platform/render/picture.h"
#include "platform/render/sdl_image_decoder.h"
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
#include "tests/driver/courses.h"

using namespace zb;

namespace {

struct Run {
  long frames = 0;
  double wallMs = 0, loadMs = 0;
  bool won = false;
};

// The game as the level driver's tests play it (the shipped scenes, real pictures read by size
// only, Bullet, a store of its own that starts empty, the log kept in memory), made afresh for
// every game; unlike the tests' set-up it makes no folder on the disk, which no game here uses.
struct Game {
  Game() : decoder(makeSdlImageDecoder()), pictures(decoder.get(), &log), graphics(makeNullGraphics()) {
    log.capture(true, false);
    pictures.setDecodeAhead(false);  // as the game binary runs headless
    pictures.addFolder(std::string(ZB_TEST_ASSET_DIR) + "/pictures");
    pictures.addFolder(ZB_TEST_PICTURE_DIR);
    registerAllComponents(registry);
    program.log = &log;
    program.prefs = &prefs;
    program.graphics = graphics.get();
    program.pictures = &pictures;
    program.registry = &registry;
    program.ads = &ads;
    program.physicsFactory = makeBulletPhysicsFactory(&log);
    program.sceneFolder = std::string(ZB_TEST_ASSET_DIR) + "/scenes";
    runtime = std::make_unique<Runtime>(program);
  }
  ~Game() { runtime.reset(); }
  bool load(const std::string& name) {
    std::string err;
    if (runtime->loadSceneNow(name, &err)) return true;
    std::fprintf(stderr, "drive_bench: %s\n", err.c_str());
    return false;
  }
  void frame(const std::vector<InputEvent>& events = {}) { runtime->runFrame(1.0 / 60.0, events); }

  Log log;
  MemoryPrefs prefs;
  std::unique_ptr<ImageDecoder> decoder;
  PictureStore pictures;
  std::unique_ptr<Graphics> graphics;
  Registry registry;
  Program program;
  HouseAds ads{program};
  std::unique_ptr<Runtime> runtime;
};

Run playOnce(int level) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Run r;
  Game g;
  if (!g.load("main_menu")) return r;
  g.frame();
  if (!g.load("level_" + std::to_string(level))) return r;
  auto* lm = g.runtime->scene()->find("Level")->get<LevelManager>();
  driver::TouchDriver d(*g.runtime, driver::courseFor(level));
  const long limit = (lm->time + 2) * 60L;
  r.loadMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  for (; r.frames < limit && !levelRunState(g.program).gameEnded; ++r.frames) g.frame(d.nextEvents());
  r.won = lm->lastRating() > 0;
  r.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::vector<int> levels;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (int n = std::atoi(a.c_str()); n >= 1 && n <= driver::kLevelCount) levels.push_back(n);
    else {
      std::fprintf(stderr, "usage: drive_bench [--runs N] [LEVEL...]\n");
      return 2;
    }
  }
  if (levels.empty())
    for (int n = 1; n <= driver::kLevelCount; ++n) levels.push_back(n);
  double gameTotal = 0, wallTotal = 0;
  bool allWon = true;
  std::printf("%-8s %8s %10s %10s %10s %10s %10s\n", "level", "frames", "game s", "wall ms", "first ms", "load ms",
              "x real");
  for (int n : levels) {
    std::vector<double> walls, loads;
    Run r;
    double first = 0;
    for (int k = 0; k < runs; ++k) {
      r = playOnce(n);
      if (k == 0) first = r.wallMs;
      walls.push_back(r.wallMs);
      loads.push_back(r.loadMs);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(loads.begin(), loads.end());
    const double wall = walls[walls.size() / 2], game = static_cast<double>(r.frames) / 60.0;
    gameTotal += game;
    wallTotal += wall;
    allWon = allWon && r.won;
    std::printf("level_%-2d %8ld %10.1f %10.1f %10.1f %10.1f %10.0f%s\n", n, r.frames, game, wall, first,
                loads[loads.size() / 2], game * 1000 / wall,
                r.won ? "" : "  (not won)");
  }
  std::printf("all      %8s %10.1f %10.1f %10s %10s %10.0f  (goal >= 2000)\n", "", gameTotal, wallTotal, "", "",
              gameTotal * 1000 / wallTotal);
  return allWon ? 0 : 1;
}
