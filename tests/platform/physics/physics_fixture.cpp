/*
 * Gives each test a game with Bullet physics, a scene built in code, and a way to run it by
 * counted physics steps. build() puts a Recorder on the scene root before the test's own objects,
 * and stepCount() and steps() read that counter, so build() must come first. The add helpers
 * create a child, give it a collider and, when asked, a Rigidbody.
 */
#include "tests/platform/physics/physics_fixture.h"

#include "platform/runtime/scene.h"

namespace zb::test {

int Recorder::count(PhysicsReport::Kind kind, const std::string& other) const {
  int n = 0;
  for (const Event& e : events)
    if (e.kind == kind && (other.empty() || e.other == other)) ++n;
  return n;
}

std::vector<int> Recorder::stepsOf(PhysicsReport::Kind kind) const {
  std::vector<int> out;
  for (const Event& e : events)
    if (e.kind == kind) out.push_back(e.step);
  return out;
}

PhysicsTest::PhysicsTest() {
  registerPhysicsComponents(game.registry);
  game.registry.add<Recorder>();
  game.program.physicsFactory = makeBulletPhysicsFactory(&game.log);
}

void PhysicsTest::build(const std::function<void(Scene&)>& fill) {
  game.runtime->setScene("physics", [&](Scene& s) {
    s.root().add<Recorder>();  // counts the physics steps
    fill(s);
  });
}

int PhysicsTest::stepCount() { return scene().root().get<Recorder>()->steps; }

// A frame of 1/60 s is shorter than a step, so it adds at most one step and the target cannot be
// jumped over. The guard ends the loop if stepping stalls: for n = 1 it allows 12 frames.
void PhysicsTest::steps(int n) {
  // 3 frames of 1/60 s hold 2.5 steps of 0.02 s; count the steps the runtime really ran.
  auto* counter = scene().root().get<Recorder>();
  int target = counter->steps + n;
  for (int guard = 0; counter->steps < target && guard < 4 * n + 8; ++guard) game.frame();
  // A failed ASSERT leaves this helper but not the test that called it.
  ASSERT_EQ(counter->steps, target);
}

SceneObject& PhysicsTest::find(const std::string& path) {
  SceneObject* o = scene().find(path);
  EXPECT_NE(o, nullptr) << path;
  return *o;
}

SceneObject* addObject(SceneObject& parent, const std::string& name, Vec3 position) {
  SceneObject* o = parent.addChild(name);
  o->setLocalPosition(position);
  return o;
}

SceneObject* addGround(Scene& s) { return addBox(s.root(), "Ground", {0, -0.5f, 0}, {20, 1, 20}, false); }

SceneObject* addBox(SceneObject& parent, const std::string& name, Vec3 position, Vec3 size, bool body) {
  SceneObject* o = addObject(parent, name, position);
  o->add<BoxCollider>()->size = size;
  if (body) o->add<Rigidbody>();
  return o;
}

SceneObject* addSphere(SceneObject& parent, const std::string& name, Vec3 position, float radius, bool body) {
  SceneObject* o = addObject(parent, name, position);
  o->add<SphereCollider>()->radius = radius;
  if (body) o->add<Rigidbody>();
  return o;
}

}  // namespace zb::test
