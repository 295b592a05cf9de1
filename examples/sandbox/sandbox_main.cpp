// The sandbox example: the game's own runner and backends with the sandbox's components and
// scenes, for trying the runtime (falling boxes, a trigger, a picture button and a GUI button that
// changes scene) without the game's scenes. Takes the game's command line; starts on "sandbox".
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/game_app.h"
#include "examples/sandbox/sandbox_components.h"
#include "platform/core/log.h"

int main(int argc, char** argv) {
  zb::processStart();
  std::vector<std::string> args(argv + 1, argv + argc);
  zb::CommandLine cl;
  std::string err;
  if (!zb::parseCommandLine(args, &cl, &err) || cl.prefsCommand) {
    std::fprintf(stderr, "zembravo_sandbox: %s\n", err.empty() ? "the prefs tool is the game's own" : err.c_str());
    return 2;
  }
  if (cl.help) {
    std::fputs(zb::usageText().c_str(), stdout);
    return 0;
  }
  zb::GameExtras extras;
  extras.registerComponents = zb::registerSandboxComponents;
  extras.sceneFolder = ZB_SANDBOX_SCENE_DIR;
  extras.pictureFolder = ZB_SANDBOX_PICTURE_DIR;
  extras.firstScene = "sandbox";
  zb::Log log;
  return zb::runGame(cl, log, extras);
}
