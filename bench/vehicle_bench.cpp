// Cost of one fixed physics step of the shipped truck driving circles on flat ground, alone and
// pulling the shipped trailer: a headless frame of exactly one 0.02 s step.
#include <benchmark/benchmark.h>

#include "tests/platform/vehicle/vehicle_fixture.h"

namespace {

void driveCircles(benchmark::State& state, bool withTrailer) {
  zb::test::VehicleWorld w;
  zb::test::WorldOptions o;
  o.length = 2000;
  o.width = 2000;
  // Standing with its kingpin in the truck's fifth wheel, it couples on the first step.
  if (withTrailer) o.extra = "[[object]]\ninclude = \"parts/trailer\"\nname = \"Trailer\"\nposition = [0, 0, -5.7]\n";
  if (!w.load(o)) {
    state.SkipWithError("the test world did not load");
    return;
  }
  w.driver().next.throttleInput = 0.5f;
  w.driver().next.steerInput = 0.4f;
  w.seconds(5);  // up to speed, on the circle
  if (withTrailer && !w.game.runtime->scene()->find("Trailer/Body")->get<zb::Trailer>()->coupled()) {
    state.SkipWithError("the trailer did not couple");
    return;
  }
  for (auto _ : state) w.game.runtime->runFrame(zb::Runtime::kFixedStep, {});
  state.SetItemsProcessed(state.iterations());
  state.counters["speed_m_s"] = w.speed();
}

void BM_TruckStep(benchmark::State& state) { driveCircles(state, false); }
void BM_TruckWithTrailerStep(benchmark::State& state) { driveCircles(state, true); }

}  // namespace

BENCHMARK(BM_TruckStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TruckWithTrailerStep)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
