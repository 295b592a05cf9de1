// What a scene file may cost at most: the shipped level as the yardstick, the largest scene the
// loader still accepts, and the worst files it refuses (parts that include the next twice, a table
// header tens of thousands of levels deep), each from text to a scene or an error.
#include <benchmark/benchmark.h>

#include <string>

#include "app/game_app.h"
#include "platform/runtime/scene.h"
#include "platform/sceneio/scene_loader.h"
#include "tests/support/test_program.h"

namespace {

using zb::test::TestGame;

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

void loadEachTime(benchmark::State& state, TestGame& g, const std::string& name, bool shouldLoad) {
  for (auto _ : state) {
    zb::Scene scene(name, g.runtime.get());
    std::string error;
    bool ok = zb::loadSceneFile(g.program, name, scene, &error);
    if (ok != shouldLoad) {
      state.SkipWithError((ok ? std::string("loaded") : error).c_str());
      return;
    }
    benchmark::DoNotOptimize(ok);
  }
}

void ShippedLevel(benchmark::State& state) {
  TestGame g;
  zb::registerAllComponents(g.registry);
  g.program.sceneFolder = ZB_BENCH_ASSET_DIR "/scenes";
  loadEachTime(state, g, "level_1", true);
}
BENCHMARK(ShippedLevel)->Unit(benchmark::kMillisecond);

// 50 includes of a part of 1000 objects: the most objects a scene may make.
void LargestAcceptedScene(benchmark::State& state) {
  TestGame g;
  g.writeScene("parts/many", repeat("[[object]]\nname = \"O\"\n", 1000));
  g.writeScene("start", repeat("[[object]]\ninclude = \"parts/many\"\n", 50));
  loadEachTime(state, g, "start", true);
}
BENCHMARK(LargestAcceptedScene)->Unit(benchmark::kMillisecond);

// Thirty parts, each including the next twice: refused at the include bound.
void DoublingIncludes(benchmark::State& state) {
  TestGame g;
  for (int i = 0; i < 30; ++i) {
    std::string next = "parts/p" + std::to_string(i + 1);
    g.writeScene("parts/p" + std::to_string(i),
                 i + 1 < 30 ? "[[object]]\ninclude = \"" + next + "\"\nname = \"A\"\n[[object]]\ninclude = \"" + next +
                                  "\"\nname = \"B\"\n"
                            : "[[object]]\nname = \"End\"\n");
  }
  g.writeScene("start", "[[object]]\ninclude = \"parts/p0\"\n");
  loadEachTime(state, g, "start", false);
}
BENCHMARK(DoublingIncludes)->Unit(benchmark::kMillisecond);

// A table header 50,000 levels deep: refused by the scan before the parser sees it.
void DeepHeader(benchmark::State& state) {
  TestGame g;
  std::string header = "[";  // built with += : GCC 12 at -O3 warns wrongly about "[" + std::string
  header += repeat("a.", 50000);
  header += "a]\nx = 1\n";
  g.writeScene("start", header);
  loadEachTime(state, g, "start", false);
}
BENCHMARK(DeepHeader)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
