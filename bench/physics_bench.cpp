// What physics costs a frame: one fixed step of a yard with about 100 moving bodies, the scan that
// finds new, shown, hidden and moved colliders, and what following the scene costs a step when the
// scene is in a runtime that reports its changes (the game's case: no scan unless told).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/physics/bullet_physics_system.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/program.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/scene.h"

namespace {

using namespace zb;

SceneObject* place(SceneObject& parent, const std::string& name, Vec3 p) {
  SceneObject* o = parent.addChild(name);
  o->setLocalPosition(p);
  return o;
}

// A level-like yard: ground, `walls` static boxes round it, a few goal triggers, and `bodies`
// boxes and balls dropped in a loose pile.
void buildYard(Scene& s, int bodies, int walls) {
  place(s.root(), "Ground", {0, -0.5f, 0})->add<BoxCollider>()->size = {200, 1, 200};
  for (int i = 0; i < walls; ++i) {
    SceneObject* w = place(s.root(), "Wall" + std::to_string(i), {-90.0f + 1.8f * (i % 100), 0.5f, 20.0f + 3.0f * (i / 100)});
    w->add<BoxCollider>()->size = {1.5f, 1, 0.5f};
  }
  for (int i = 0; i < 4; ++i) {
    SceneObject* t = place(s.root(), "Goal" + std::to_string(i), {-6.0f + 4 * i, 1, 0});
    auto* c = t->add<BoxCollider>();
    c->size = {3, 2, 3};
    c->isTrigger = true;
  }
  for (int i = 0; i < bodies; ++i) {
    Vec3 p{-8.0f + 1.1f * (i % 15), 0.5f + 1.1f * static_cast<float>(i / 45), -6.0f + 1.1f * ((i / 15) % 3)};
    SceneObject* b = place(s.root(), "Body" + std::to_string(i), p);
    if (i % 3 == 2)
      b->add<SphereCollider>()->radius = 0.45f;
    else
      b->add<BoxCollider>()->size = {0.9f, 0.9f, 0.9f};
    b->add<Rigidbody>();
  }
}

// Steps of a settled pile whose bodies are kept awake (the costly case: nothing sleeps).
void BM_PhysicsStepAwake(benchmark::State& state) {
  Scene scene("bench", nullptr);
  buildYard(scene, static_cast<int>(state.range(0)), 100);
  BulletPhysicsSystem physics(scene, nullptr);
  std::vector<PhysicsReport> reports;
  for (int i = 0; i < 100; ++i) physics.step(Runtime::kFixedStep, reports);
  std::vector<Rigidbody*> rbs;
  scene.root().getAllInChildren<Rigidbody>(rbs);
  for (Rigidbody* rb : rbs) physics.bodyOf(*rb)->setActivationState(DISABLE_DEACTIVATION);
  for (auto _ : state) {
    reports.clear();
    physics.step(Runtime::kFixedStep, reports);
    benchmark::DoNotOptimize(reports.data());
  }
  state.counters["bodies"] = static_cast<double>(rbs.size());
  state.counters["reports"] = static_cast<double>(reports.size());
}
BENCHMARK(BM_PhysicsStepAwake)->Arg(100)->Unit(benchmark::kMicrosecond);

// Steps of the same pile once it has come to rest and fallen asleep.
void BM_PhysicsStepAsleep(benchmark::State& state) {
  Scene scene("bench", nullptr);
  buildYard(scene, static_cast<int>(state.range(0)), 100);
  BulletPhysicsSystem physics(scene, nullptr);
  std::vector<PhysicsReport> reports;
  for (int i = 0; i < 400; ++i) physics.step(Runtime::kFixedStep, reports);
  for (auto _ : state) {
    reports.clear();
    physics.step(Runtime::kFixedStep, reports);
    benchmark::DoNotOptimize(reports.data());
  }
  int asleep = 0;
  std::vector<Rigidbody*> rbs;
  scene.root().getAllInChildren<Rigidbody>(rbs);
  for (Rigidbody* rb : rbs) asleep += rb->isSleeping();
  state.counters["asleep"] = asleep;
}
BENCHMARK(BM_PhysicsStepAsleep)->Arg(100)->Unit(benchmark::kMicrosecond);

// The scan alone, when nothing has changed: walks every object and checks every collider.
void BM_ColliderScan(benchmark::State& state) {
  Scene scene("bench", nullptr);
  int bodies = static_cast<int>(state.range(0));
  buildYard(scene, bodies, bodies);
  BulletPhysicsSystem physics(scene, nullptr);
  std::vector<PhysicsReport> reports;
  for (int i = 0; i < 400; ++i) physics.step(Runtime::kFixedStep, reports);
  for (auto _ : state) physics.sync();
  state.counters["colliders"] = static_cast<double>(physics.colliderCount());
}
BENCHMARK(BM_ColliderScan)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond);

// The scan when one object in the yard is shown or hidden each time (a barrier or a prop).
void BM_ColliderScanShowHide(benchmark::State& state) {
  Scene scene("bench", nullptr);
  buildYard(scene, 100, 100);
  BulletPhysicsSystem physics(scene, nullptr);
  SceneObject* wall = scene.find("Wall7");
  bool shown = true;
  for (auto _ : state) {
    shown = !shown;
    wall->setShown(shown);
    physics.sync();
  }
}
BENCHMARK(BM_ColliderScanShowHide)->Unit(benchmark::kMicrosecond);

// Following the scene before a step, with the yard in a runtime: nothing changed (only the known
// records are brought up to date), or one wall shown or hidden each time (one scan each).
void BM_ColliderKeepUp(benchmark::State& state) {
  Program program;
  Runtime rt(program);
  int bodies = static_cast<int>(state.range(0));
  bool showHide = state.range(1) != 0;
  rt.setScene("bench", [&](Scene& s) { buildYard(s, bodies, bodies); });
  Scene& scene = *rt.scene();
  BulletPhysicsSystem physics(scene, nullptr);
  std::vector<PhysicsReport> reports;
  for (int i = 0; i < 400; ++i) physics.step(Runtime::kFixedStep, reports);
  SceneObject* wall = scene.find("Wall7");
  bool shown = true;
  for (auto _ : state) {
    if (showHide) {
      shown = !shown;
      wall->setShown(shown);
      physics.shownChanged(*wall);  // as the runtime tells the scene's own world
    }
    physics.keepUp();
  }
  state.counters["colliders"] = static_cast<double>(physics.colliderCount());
}
BENCHMARK(BM_ColliderKeepUp)->Args({100, 0})->Args({400, 0})->Args({1600, 0})->Args({100, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
