// Plays one level with the level driver: in a window, to watch it drive through the on-screen
// controls, or headless, to print the run and write its touches as an input script.
//
//   zembravo_drive LEVEL [--window] [--size WxH] [--script FILE]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/game_app.h"
#include "levelplay/LevelManager.h"
#include "platform/ads/house_ads.h"
#include "platform/core/log.h"
#include "platform/overlay/overlay.h"
#include "platform/physics/bullet_physics.h"
#include "platform/prefs/memory_prefs.h"
#include "platform/render/picture.h"
#include "platform/render/sdl_image_decoder.h"
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/window/frontend.h"
#include "tests/driver/courses.h"

using namespace zb;

namespace {

int usage() {
  std::fprintf(stderr, "usage: zembravo_drive LEVEL [--window] [--size WxH] [--script FILE]\n");
  // Bad arguments exit with 2, while a failed start, a lost level or an unwritten script exits
  // with 1.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  // Text that is not a number becomes 0 here, which the range check below refuses.
  int level = std::atoi(argv[1]);
  if (level < 1 || level > driver::kLevelCount) return usage();
  bool window = false;
  int width = 1280, height = 720;
  std::string scriptFile;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--window") {
      window = true;
    } else if (a == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 320 || height < 240) return usage();
    } else if (a == "--script" && i + 1 < argc) {
      scriptFile = argv[++i];
    } else {
      return usage();
    }
  }

  std::string assets = ZB_DRIVE_ASSET_DIR;
  Log log;
  MemoryPrefs prefs;
  std::unique_ptr<ImageDecoder> decoder = makeSdlImageDecoder();
  PictureStore pictures(decoder.get(), &log);
  pictures.setDecodeAhead(window);  // headless, nothing is drawn
  pictures.addFolder(assets + "/pictures");
  pictures.addFolder(ZB_DRIVE_PICTURE_DIR);
  Registry registry;
  registerAllComponents(registry);

  FrontendOptions fo;
  fo.width = width;
  fo.height = height;
  fo.assetDir = assets;
  fo.graphics = window;
  fo.title = "Zembravo - level " + std::to_string(level) + " driven";
  std::string err;
  std::unique_ptr<Frontend> frontend = window ? makeWindowFrontend(fo, log, &err) : makeHeadlessFrontend(fo, log, &err);
  if (!frontend) {
    std::fprintf(stderr, "zembravo_drive: %s\n", err.c_str());
    return 1;
  }

  // The program holds plain pointers to the objects declared above, so they have to stay alive for
  // as long as the runtime uses it.
  Program program;
  program.log = &log;
  program.prefs = &prefs;
  program.pictures = &pictures;
  program.registry = &registry;
  program.graphics = frontend->graphics();
  program.physicsFactory = makeBulletPhysicsFactory(&log);
  program.sceneFolder = assets + "/scenes";
  // The ads are built from the program and the program then points back at them, so this pointer
  // can only be set second, before the runtime is made.
  HouseAds ads(program);
  program.ads = &ads;

  int result = 0;
  {
    // The inner block ends the runtime and the driver while the program, the ads and the frontend
    // still exist.
    Runtime rt(program);
    frontend->screenSize(width, height);
    rt.setScreenSize(width, height);
    rt.setRendering(window);
    // The level select first, as in the game, so the progress holder knows the level count.
    if (!rt.loadSceneNow("main_menu", &err)) {
      std::fprintf(stderr, "zembravo_drive: %s\n", err.c_str());
      return 1;
    }
    // Gives the menu one frame with no input before the level replaces it.
    rt.runFrame(1.0 / 60.0, {});
    if (!rt.loadSceneNow("level_" + std::to_string(level), &err)) {
      std::fprintf(stderr, "zembravo_drive: %s\n", err.c_str());
      return 1;
    }
    auto* lm = rt.scene()->find("Level")->get<LevelManager>();
    // Kept before the first level frame, because lm->time is read again at the end as the seconds
    // left; the loop limit and the summary both need the starting value.
    int time = lm->time;
    driver::TouchDriver d(rt, driver::courseFor(level));
    std::vector<InputEvent> events;
    long afterEnd = 0;
    bool quit = false;
    // Ends the run even if the level never does: two seconds beyond its clock at 60 frames a
    // second, so a 60 s level gets at most 62 * 60 = 3720 frames. The limit also caps the time a
    // result stays up.
    for (long f = 0; f < (time + 2) * 60L && !quit; ++f) {
      events.clear();
      frontend->pollEvents(events);
      for (const InputEvent& e : events)
        if (e.type == InputEvent::Quit) quit = true;
      // Asked before the frame so the driver adds no touches once the level is over, and asked
      // again after runFrame because that frame may be the one that ends it.
      bool ended = levelRunState(program).gameEnded;
      if (!ended) {
        std::vector<InputEvent> touches = d.nextEvents();
        events.insert(events.end(), touches.begin(), touches.end());
      }
      rt.runFrame(frontend->nextFrame(), events);
      frontend->present();
      // In a window the result stays up a moment; headless the run is over at once.
      if (levelRunState(program).gameEnded && (!window || ++afterEnd > 180)) break;
    }
    std::string what = rt.scene()->find("UI/Results/ResultLabel")->get<OverlayText>()->text;
    // A positive rating is what counts as a win; otherwise the summary shows the result label's
    // own text as the reason.
    bool won = lm->lastRating() > 0;
    std::printf("level %d: %s, %d s left of %d, %d stars\n", level, won ? "won" : what.c_str(), lm->time, time,
                lm->lastRating());
    if (!won) result = 1;
    // The touches are written for a lost run too, so it can be replayed. This has to happen inside
    // the block, while the driver and its log exist.
    if (!scriptFile.empty()) {
      std::ofstream out(scriptFile);
      out << driver::inputScriptText(d.log());
      // A file that could not be opened leaves the stream failed, so this one test covers that
      // case as well as a failed write.
      if (!out) {
        std::fprintf(stderr, "zembravo_drive: cannot write %s\n", scriptFile.c_str());
        result = 1;
      }
    }
  }
  return result;
}
