// Zembravo: command line, then the game in a window or headless.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/cli.h"
#include "app/game_app.h"
#include "platform/core/log.h"
#include "platform/prefs/sqlite_prefs.h"

int main(int argc, char** argv) {
  zb::processStart();
  // Past a file-size limit a write must fail (the store counts it as a full disk), not kill the
  // game and the player's run with it.
  std::signal(SIGXFSZ, SIG_IGN);
#if defined(__GLIBC__)
  // The picture decoders and the software renderer run on worker threads; a heap of their own
  // each would keep megabytes of freed pixels that a phone's memory budget cannot spare.
  mallopt(M_ARENA_MAX, 2);
  // Pictures, their decoders' buffers and the software renderer's textures are large and come and
  // go with the screens: each has a mapping of its own, back to the system the moment it is freed.
  // Left to itself the heap raises this bound to the largest block freed so far, and every picture
  // after that stays in the heap, freed or not, until the next frame that trims it.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  zb::CommandLine cl;
  std::string err;
  if (!zb::parseCommandLine(args, &cl, &err)) {
    std::fprintf(stderr, "zembravo: %s\n", err.c_str());
    return 2;
  }
  if (cl.help) {
    std::fputs(zb::usageText().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("zembravo %s\n", zb::gameVersion());
    return 0;
  }
  zb::Log log;
  if (cl.prefsCommand) {
    std::string dir = cl.dataDir.empty() ? zb::defaultDataDir() : cl.dataDir;
    return zb::runPrefsCommand(cl.prefsArgs, dir, log, std::cout, std::cerr);
  }
  return zb::runGame(cl, log);
}
