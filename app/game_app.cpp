#include "app/game_app.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/fps_counter.h"
#include "app/scene_prefetch.h"
#include "platform/ads/house_ads.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/input/input_script.h"
#include "platform/physics/bullet_physics.h"
#include "platform/prefs/sqlite_prefs.h"
#include "platform/render/sdl_image_decoder.h"
#include "platform/render/still_frames.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/sceneio/scene_loader.h"
#include "platform/vehicle/telemetry.h"
#include "platform/web/curl_web.h"
#include "platform/window/frame_stats.h"
#include "platform/window/app_lifecycle.h"
#include "platform/window/frontend.h"
#include "platform/window/sdl_asset_reader.h"
#include "platform/vibration/vibration.h"
#include "settings/settings_apply.h"

#ifndef ZB_VERSION
#define ZB_VERSION "unknown"
#endif

namespace zb {

namespace {

void printOverlays(Runtime& rt) {
  for (const OverlayDumpLine& l : rt.dumpOverlays())
    std::printf("%s %g %g %g %g %s\n", l.path.c_str(), l.rect.x, l.rect.y, l.rect.width, l.rect.height, l.what.c_str());
  std::fflush(stdout);
}

}  // namespace

const char* gameVersion() { return ZB_VERSION; }

std::chrono::steady_clock::time_point processStart() {
  static const std::chrono::steady_clock::time_point t = std::chrono::steady_clock::now();
  return t;
}

int runGame(const CommandLine& cl, Log& log, const GameExtras& extras) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point started = processStart();
  // The window's slowest start-up goes first, overlapping everything up to the window.
  std::unique_ptr<WindowHeadStart> early = cl.headless ? nullptr : startWindowEarly();
  FrameStats stats;
  const AssetFolders folders = findAssetFolders(cl.assetDir);
  const std::string& assets = folders.assets;
  std::error_code ec;
  if (!folders.inPackage && assets.empty()) {
    std::string tried;
    for (const std::string& t : folders.tried) {
      if (!tried.empty()) tried += ", ";
      tried += '\'';
      tried += t;
      tried += '\'';
    }
    std::fprintf(stderr, "zembravo: cannot find the game's assets (looked in %s; see --assets)\n",
                 tried.empty() ? "no folder" : tried.c_str());
    return 2;
  }
  if (!folders.inPackage && !std::filesystem::is_directory(std::filesystem::path(assets) / "scenes", ec)) {
    std::fprintf(stderr, "zembravo: no scenes under the assets folder '%s' (see --assets)\n", assets.c_str());
    return 2;
  }

  // Every asset is read through the one reader: files here, the package on a phone.
  const AssetReader& assetReader = sdlAssets();
  Program program;
  program.assets = &assetReader;
  program.log = &log;
  program.platform = cl.platform;
  program.quality = cl.quality;
  program.sceneFolder =
      extras.sceneFolder.empty() ? (std::filesystem::path(assets) / "scenes").string() : extras.sceneFolder;

  // Settings: the shipped file, then the player's own over it.
  std::string err;
  std::string shipped = (std::filesystem::path(assets) / "settings" / "game.toml").string();
  if (assetReader.exists(shipped) && !program.settings.loadFile(shipped, &err, assetReader)) {
    std::fprintf(stderr, "zembravo: %s\n", err.c_str());
    return 2;
  }
  if (!cl.settingsFile.empty() && !program.settings.loadFile(cl.settingsFile, &err, assetReader)) {
    std::fprintf(stderr, "zembravo: %s\n", err.c_str());
    return 2;
  }

  InputScript script;
  if (!cl.inputFile.empty() && !script.loadFile(cl.inputFile, &err)) {
    std::fprintf(stderr, "zembravo: %s\n", err.c_str());
    return 2;
  }

  std::string scene = cl.scene;
  if (scene.empty()) scene = extras.firstScene;
  if (scene.empty()) scene = program.settings.get("game.first_scene");
  if (scene.empty()) {
    std::fprintf(stderr, "zembravo: no first scene: give --scene NAME or set game.first_scene\n");
    return 2;
  }

  std::unique_ptr<ImageDecoder> decoder = makeSdlImageDecoder();
  PictureStore pictures(decoder.get(), &log);
  pictures.setAssets(&assetReader);
  // A headless run without a screenshot draws nothing: its pictures need only their sizes.
  pictures.setDecodeAhead(!cl.headless || !cl.screenshotFile.empty());
  pictures.addFolder((std::filesystem::path(assets) / "pictures").string());
  if (!folders.pictures.empty()) pictures.addFolder(folders.pictures);
  if (!extras.pictureFolder.empty()) pictures.addFolder(extras.pictureFolder);
  // The window and its GL context take most of the start-up, waiting on the display and the
  // driver: meanwhile the first scene's pictures start decoding, so its first frame has them.
  // Only files are read here; the scene itself loads (and says so) once the window is there.
  // The download side comes up there too (its library's set-up loads the TLS library's settings).
  std::unique_ptr<Web> web;
  std::jthread prefetch;
  // Those pictures hold the first frame back, so they decode at the frame thread's own priority.
  if (!cl.headless) {
    pictures.setDecodesGiveWay(false);
    prefetch = std::jthread([&pictures, &web, &log, read = sceneFolderReader(program), scene] {
      prefetchScenePictures(read, scene, pictures);
      web = makeCurlWeb(log);
    });
  }

  FrontendOptions fo;
  fo.width = cl.width;
  fo.height = cl.height;
  fo.assetDir = assets;
  fo.assets = &assetReader;
  fo.graphics = !cl.headless || !cl.screenshotFile.empty();
  fo.focusIsLifecycle = cl.frames < 0;
  fo.uncapped = cl.uncapped;
  // The player's store opens while the window and the renderer are made on the checked display.
  std::string dataDir = cl.dataDir.empty() ? defaultDataDir() : cl.dataDir;
  // A later start links the renderer's programs from what this one kept, without compiling them.
  fo.programCacheDir = (std::filesystem::path(dataDir) / "programs").string();
  std::unique_ptr<Prefs> prefs;
  std::jthread opening;
  fo.displayReady = [&] { opening = std::jthread([&prefs, &dataDir, &log] { prefs = openSqlitePrefs(dataDir, log); }); };
  std::unique_ptr<Frontend> frontend =
      cl.headless ? makeHeadlessFrontend(fo, log, &err) : makeWindowFrontend(fo, log, &err);
  if (prefetch.joinable()) prefetch.join();  // the picture store is the frame thread's from here on
  early.reset();
  if (!frontend) {
    std::fprintf(stderr, "zembravo: %s\n", err.c_str());
    return 1;
  }

  // Sound only with a window: headless runs (tests, benchmarks, CI) never touch a sound device.
  // Made before the runtime, so it outlives every scene's voices; the device itself opens once the
  // first frame shows.
  std::unique_ptr<Audio> audio;
  DeviceAudio* soundDevice = nullptr;
  if (cl.headless) {
    audio = makeNullAudio();
  } else {
    std::unique_ptr<DeviceAudio> device = makeSdlAudio(log);
    soundDevice = device.get();
    audio = std::move(device);
  }
  std::unique_ptr<Vibration> vibration =
      cl.headless ? std::unique_ptr<Vibration>(std::make_unique<NullVibration>()) : openSdlVibration(log);

  if (opening.joinable()) opening.join();
  if (!prefs) prefs = openSqlitePrefs(dataDir, log);  // headless: no display to wait for
  if (!web) web = makeCurlWeb(log);
  bool quitAsked = false;
  std::unique_ptr<Links> links = makeSystemLinks(log, [&quitAsked] { quitAsked = true; });
  Registry registry;
  registerAllComponents(registry);
  if (extras.registerComponents) extras.registerComponents(registry);

  program.prefs = prefs.get();
  program.web = web.get();
  program.links = links.get();
  program.pictures = &pictures;
  // A window draws a still screen once: frames that show nothing new are not drawn again.
  std::unique_ptr<StillFrames> still;
  if (!cl.headless) still = std::make_unique<StillFrames>(frontend->graphics());
  program.graphics = still ? still.get() : frontend->graphics();
  program.audio = audio.get();
  program.vibration = vibration.get();
  program.registry = &registry;
  program.physicsFactory = makeBulletPhysicsFactory(&log);
  program.global<QualityControl>().fixed = cl.qualityGiven;
  applyStoredSettings(program);
  // Adverts come from the house stand-in; made before the runtime, so it outlives every scene's.
  HouseAds ads(program);
  program.ads = &ads;

  int exitCode = 0;
  {
    Runtime rt(program);
    // Drawn over every scene as a screen layer; it reads the clock and the F key, nothing else.
    FpsCounter fps(program, cl.fps, [&rt] { return rt.keyboardWanted(); });
    int w = cl.width, h = cl.height;
    frontend->screenSize(w, h);
    rt.setScreenSize(w, h);
    rt.setRendering(!cl.headless || !cl.screenshotFile.empty());
    if (!rt.loadSceneNow(scene, &err)) {
      // A broken first scene is bad input, like a broken settings file or input script.
      std::fprintf(stderr, "zembravo: %s\n", err.c_str());
      return 2;
    }

    TelemetryWriter telemetry;
    if (!cl.telemetryFile.empty() && !telemetry.open(cl.telemetryFile, &err)) {
      std::fprintf(stderr, "zembravo: %s\n", err.c_str());
      return 1;
    }

    std::vector<InputEvent> events;
    AppLifecycle lifecycle(rt);
    frontend->setUrgentAppEvents([&lifecycle](std::vector<InputEvent>& e) { lifecycle.handle(e); });
    bool shot = false, dumped = false;
    std::string sceneAtStart;  // for --stats: which scene each frame belongs to
    sceneAtStart.reserve(64);
    auto msSince = [](Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); };
    for (uint64_t frame = 1;; ++frame) {
      if (cl.frames >= 0 && static_cast<long long>(frame) > cl.frames) break;
      const Clock::time_point frameStart = Clock::now();
      events.clear();
      frontend->pollEvents(events);
      const auto& scripted = script.eventsFor(frame);
      events.insert(events.end(), scripted.begin(), scripted.end());
      lifecycle.handle(events);
      bool quit = false;
      for (const InputEvent& e : events)
        if (e.type == InputEvent::Quit) quit = true;
      if (quit) break;
      if (lifecycle.inBackground()) {  // away from the screen: no frame, only the wait for events
        // A script still to play brings the app back by frame number, not by an event.
        if (script.lastFrame() <= frame) frontend->waitForEvents();
        continue;
      }
      const Clock::time_point waitStart = Clock::now();
      double dt = frontend->nextFrame();
      const double waitMs = msSince(waitStart);
      bool atThisFrame = cl.atFrame > 0 && static_cast<long long>(frame) == cl.atFrame;
      bool lastFrame = cl.frames >= 0 && static_cast<long long>(frame) == cl.frames;
      const bool shotDue = !cl.screenshotFile.empty() && !shot && (atThisFrame || (cl.atFrame < 0 && lastFrame));
      if (still && shotDue) still->drawNextFrame();  // the screenshot reads this frame
      sceneAtStart = rt.sceneName();
      const Scene* sceneObjectAtStart = rt.scene();
      rt.runFrame(dt, events);
      telemetry.frame(rt);
      frontend->setTextInput(rt.keyboardWanted());
      if (shotDue) {
        shot = true;
        std::vector<uint8_t> rgba;
        int pw = 0, ph = 0;
        if (!program.graphics->readPixels(rgba, pw, ph) || !writePng(cl.screenshotFile, rgba, pw, ph, &err)) {
          std::fprintf(stderr, "zembravo: cannot write the screenshot: %s\n", err.empty() ? "nothing drawn" : err.c_str());
          exitCode = 1;
        } else {
          log.line("screenshot: " + cl.screenshotFile);
        }
      }
      if (cl.dumpOverlays && !dumped && (atThisFrame || (cl.atFrame < 0 && lastFrame))) {
        dumped = true;
        printOverlays(rt);
      }
      const bool drawn = !still || still->frameDrawn();
      if (drawn) frontend->present();
      if (stats.startupMs() < 0) {
        stats.setStartupMs(msSince(started));
        // What the first screen can show without comes up now that it shows: the sound device (a
        // first sound is a tap away at the earliest) and whatever rumbles, looked for now rather
        // than at the first crash.
        if (soundDevice) soundDevice->openDevice();
        vibration->available();
        pictures.setDecodesGiveWay(true);  // later pictures wait behind the frames
      }
      // A reload (a retry, a restart) keeps the scene's name; its frame is counted apart all the same.
      const bool reloaded = rt.scene() != sceneObjectAtStart && rt.sceneName() == sceneAtStart;
      stats.addFrame(msSince(frameStart) - waitMs, drawn, frame, sceneAtStart,
                     reloaded ? sceneAtStart + " again" : rt.sceneName());
      if (rt.quitRequested() || quitAsked) break;
    }
    frontend->setUrgentAppEvents(nullptr);  // the lifecycle ends with this block
    if (cl.dumpOverlays && !dumped) printOverlays(rt);
    if (!cl.screenshotFile.empty() && !shot) {
      std::fprintf(stderr, "zembravo: the screenshot frame was never reached\n");
      exitCode = 1;
    }
  }
  web->drain(2000);
  // The last commit point for changes another process kept from the file: the game never ends as
  // if they were saved when they were not.
  if (!prefs->flush(kPrefsExitWaitMs)) {
    log.line("zembravo: changes to the preference store could not be saved and are lost");
    if (exitCode == 0) exitCode = 1;
  }
  if (cl.stats) {
    log.line(stats.line(peakResidentMiB()));
    for (const std::string& l : stats.sceneLines()) log.line(l);
  }
  return exitCode;
}

}  // namespace zb
