// A fresh game with Bullet physics per test, scenes built in code, and a component that records
// what physics tells its object.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/physics/animation.h"
#include "platform/physics/bullet_physics.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/test_program.h"

namespace zb::test {

// Writes down every report its object receives, with the physics step it came in.
class Recorder : public Component {
  ZB_COMPONENT(Recorder)
 public:
  struct Event {
    PhysicsReport::Kind kind;
    int step;
    std::string other;  // the other object's name
    Contact contact;
  };
  std::vector<Event> events;
  int steps = 0;  // physics steps seen (counted before each world step)
  std::function<void()> onStep;
  void physicsStep() override {
    ++steps;
    if (onStep) onStep();
  }
  void triggerStay(const Contact& c) override { events.push_back({PhysicsReport::TriggerStay, steps, name(c), c}); }
  void contactBegin(const Contact& c) override { events.push_back({PhysicsReport::ContactBegin, steps, name(c), c}); }
  int count(PhysicsReport::Kind kind, const std::string& other = "") const;
  std::vector<int> stepsOf(PhysicsReport::Kind kind) const;

 private:
  static std::string name(const Contact& c) { return c.otherObject ? c.otherObject->name() : "?"; }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest();

  // Builds the scene in code; physics is made for it as the runtime does.
  void build(const std::function<void(Scene&)>& fill);
  void frames(int n) { game.frames(n); }
  // Runs frames until `n` physics steps more have run (50 steps = 1 s).
  void steps(int n);
  int stepCount();
  Scene& scene() { return *game.runtime->scene(); }
  SceneObject& find(const std::string& path);

  TestGame game;
};

// Scene building helpers: each returns the new object.
SceneObject* addObject(SceneObject& parent, const std::string& name, Vec3 position);
// A 20 x 1 x 20 static ground whose top is at y = 0.
SceneObject* addGround(Scene& s);
SceneObject* addBox(SceneObject& parent, const std::string& name, Vec3 position, Vec3 size, bool body);
SceneObject* addSphere(SceneObject& parent, const std::string& name, Vec3 position, float radius, bool body);

}  // namespace zb::test
