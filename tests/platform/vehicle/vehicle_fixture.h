// A flat test world for the shipped truck: the real truck part on a long ground of a chosen
// surface, driven by a scripted controller at "UI/Driving" (where the level's touch controller
// sits), with a stand-in for the level's contact reporter that writes down what the body is told.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/rigidbody.h"
#include "platform/runtime/object.h"
#include "platform/runtime/scene.h"
#include "platform/vehicle/trailer.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_physics.h"
#include "tests/support/test_program.h"

namespace zb::test {

// Answers GetInput with the inputs a test chose, and counts the calls per frame.
class ScriptedDriver : public VehicleController {
  ZB_COMPONENT(ScriptedDriver)
 public:
  VehicleInputs next;
  bool holdGear = true;  // targetGear = the current gear, as the touch controller does untouched
  int calls = 0;
  std::vector<uint64_t> callFrames;
  void GetInput(float& throttleInput, float& brakeInput, float& steerInput, float& handbrakeInput, float& clutchInput,
                bool& startEngineInput, int& targetGear) override;
};

// Stands in for the level's contact reporter on the truck's body (same type name and field).
class ReporterStandIn : public Component {
  ZB_COMPONENT_NAMED(ReporterStandIn, "arabacarpma")
 public:
  SceneObject* levelManager = nullptr;
  std::vector<std::string> contacts, triggers;
  void describe(Fields& f) override { f.field("levelManager", levelManager); }
  void contactBegin(const Contact& c) override { contacts.push_back(c.otherObject ? c.otherObject->name() : "?"); }
  void triggerStay(const Contact& c) override { triggers.push_back(c.otherObject ? c.otherObject->name() : "?"); }
};

// A component that shows the truck's state and is handed the controller at start.
class TestInstrument : public VehicleInstrument {
  ZB_COMPONENT(TestInstrument)
};

struct WorldOptions {
  std::string surface = "track";
  float slopeDeg = 0;         // ground tilted about x; the truck stands on it
  float length = 400;         // m of ground ahead (and 100 m behind)
  float width = 240;          // m across
  bool driverAtUI = true;     // the scripted controller at UI/Driving
  std::string extra;          // more scene text (objects)
  std::string sets;           // [[set]] entries for the included truck
};

class VehicleWorld {
 public:
  VehicleWorld();
  bool load(const WorldOptions& o = {});
  void seconds(float s) { game.frames(static_cast<int>(s * 60.0f + 0.5f)); }
  void frame() { game.frame(); }

  SceneObject& body() { return *game.runtime->scene()->find("Truck/Body"); }
  VehiclePhysics& truck() { return *body().get<VehiclePhysics>(); }
  Drivetrain& drivetrain() { return *body().get<Drivetrain>(); }
  Rigidbody& rigidbody() { return *body().get<Rigidbody>(); }
  ScriptedDriver& driver();
  ReporterStandIn& reporter() { return *body().get<ReporterStandIn>(); }
  Vec3 position() { return body().worldPosition(); }
  float speed() { return drivetrain().velo; }

  TestGame game;
};

// The shipped scene parts as text (truck, trailer).
std::string shippedPart(const std::string& name);

}  // namespace zb::test
