// zembravo_soak: the monkey over every shipped scene. A failure prints the seed to replay it.
//   zembravo_soak [--seed N] [--frames-per-scene N] [--max-frame-ms MS] [--scene NAME ...]
//                 [--lock-holder HOLD_MS]   (a real store, with another process taking its lock)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/reliability/monkey.h"

// Turns the command line into soak options, runs the soak once and reports through the exit
// status: 0 when all checks held, 1 when the soak failed, 2 for a bad command line, in which case
// nothing runs.
int main(int argc, char** argv) {
  zb::test::SoakOptions o;
  // Differs from run to run, so unseeded runs try different input; a later --seed replaces it.
  o.seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i on to the option's value, so the loop does not read it as an option. With `--seed`
    // as the last argument it gives null, no branch matches and the usage text is printed.
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--seed" && (v = next())) o.seed = std::strtoull(v, nullptr, 10);
    else if (a == "--frames-per-scene" && (v = next())) o.framesPerScene = std::strtol(v, nullptr, 10);
    else if (a == "--max-frame-ms" && (v = next())) o.maxFrameMs = std::strtod(v, nullptr);
    else if (a == "--scene" && (v = next())) o.scenes.push_back(v);
    else if (a == "--lock-holder" && (v = next()) && std::strtol(v, nullptr, 10) > 0) {
      // Reached only for a positive hold: "0" or "abc" parses to 0 and ends in the usage text.
      o.lockHolder = true;
      o.lockHoldMs = static_cast<int>(std::strtol(v, nullptr, 10));
    }
    else {
      std::fprintf(stderr,
                   "usage: zembravo_soak [--seed N] [--frames-per-scene N] [--max-frame-ms MS] [--scene NAME]... "
                   "[--lock-holder HOLD_MS]\n");
      return 2;
    }
  }
  std::printf("soak: seed %llu, %ld frames per scene\n", static_cast<unsigned long long>(o.seed), o.framesPerScene);
  // Flushed before the run so the seed is already out if the soak crashes or hangs.
  std::fflush(stdout);
  zb::test::SoakResult r = zb::test::runSoak(o);
  std::printf("soak: %ld frames over %zu scenes, slowest frame %.1f ms\n", r.frames, r.scenesVisited.size(),
              r.slowestFrameMs);
  if (o.lockHolder)
    std::printf("soak: %ld lock spells, %ld writes, %ld kept back by the lock, longest in the store in one frame %.1f ms\n",
                r.lockSpells, r.writes, r.writesKeptBack, r.slowestStoreMs);
  if (!r.ok) {
    std::printf("soak: FAILED: %s\n", r.failure.c_str());
    return 1;
  }
  std::printf("soak: ok\n");
  return 0;
}
