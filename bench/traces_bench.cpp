// What the traces of driving and the parking aids cost a frame on the game thread: the marks'
// ring, the dust pool and the aids' obstacle query and guide lines, stepped in level 1 once the
// truck has slid to a stop and reverses with the wheel turned (marks down, the obstacle query and
// the guide lines run every frame). Drawing them is one call each and is in the window's frame time.
#include <benchmark/benchmark.h>

#include "driving/ParkingAids.h"
#include "driving/TyreDust.h"
#include "driving/TyreMarks.h"
#include "platform/runtime/object.h"
#include "tests/driving/driving_fixture.h"
#include "tests/scenario/shipped_game.h"

using namespace zb;
using namespace zb::test;

static void BM_TracesAndAidsFrame(benchmark::State& state) {
  ShippedGame g;
  if (!g.load("level_1")) {
    state.SkipWithError("scene did not load");
    return;
  }
  Scene* s = g.runtime->scene();
  Component* steps[] = {s->find("Traces/Marks")->get<TyreMarks>(), s->find("Traces/Dust")->get<TyreDust>(),
                        s->find("Traces/Aids")->get<ParkingAids>()};
  g.frame({keyDown("Up")});
  g.frames(200);
  g.frame({keyUp("Up"), keyDown("Down")});
  g.frames(120);  // stopped on a slide, now in reverse
  g.frame({keyDown("Left")});
  g.frames(60);
  auto* aids = static_cast<ParkingAids*>(steps[2]);
  if (!aids->guidesShown() || static_cast<TyreMarks*>(steps[0])->liveMarks() == 0) {
    state.SkipWithError("the drive did not leave marks and reverse");
    return;
  }
  for (auto _ : state)
    for (Component* c : steps) c->frame();
  state.counters["marks"] = static_cast<double>(static_cast<TyreMarks*>(steps[0])->liveMarks());
  state.counters["obstacleGap"] = aids->nearestGap();
}

BENCHMARK(BM_TracesAndAidsFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
