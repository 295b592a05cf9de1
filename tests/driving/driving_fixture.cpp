/*
 * Plays the vehicle's part for the driving tests and supplies the game they run in. At start the
 * fake vehicle links the drivetrain, the controller and the instruments below it; from then on
 * each frame's poll overwrites `last`, which tests read after running a frame. The game registers
 * that component in its constructor, before a scene can name it.
 */
#include "tests/driving/driving_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/game_app.h"
#include "driving/driving_components.h"
#include "levelplay/levelplay_components.h"
#include "platform/vehicle/vehicle_components.h"

namespace zb::test {

void FakeVehicle::describe(Fields& f) { f.field("controller", controller); }

void FakeVehicle::start() {
  auto* drivetrain = object().get<Drivetrain>();
  if (controller) controller->drivetrain = drivetrain;
  std::vector<VehicleInstrument*> instruments;
  object().getAllInChildren<VehicleInstrument>(instruments);
  for (VehicleInstrument* i : instruments) i->carController = controller;
}

void FakeVehicle::frame() {
  if (!controller) return;
  // A reference to the stored answer, which is not cleared first: an input the controller leaves
  // unwritten keeps its value from the frame before.
  VehicleInputs& in = last;
  controller->GetInput(in.throttleInput, in.brakeInput, in.steerInput, in.handbrakeInput, in.clutchInput,
                       in.startEngineInput, in.targetGear);
  ++polls;
}

DrivingGame::DrivingGame() {
  // Every component the shipped parts may carry, as the game registers them (the platform's own
  // among them, which the test game registered already).
  registry = Registry();
  registerAllComponents(registry);
  registry.add<FakeVehicle>();
}

// ASSERT_TRUE needs a void function and returns only from here, so after a missing file the
// calling test still goes on to its load.
void DrivingGame::copyShippedPart(const std::string& name) {
  std::ifstream in(std::string(ZB_TEST_ASSET_DIR) + "/scenes/" + name + ".toml");
  ASSERT_TRUE(in) << "no shipped part " << name;
  std::stringstream ss;
  ss << in.rdbuf();
  writeScene(name, ss.str());
}

InputEvent fingerCancel(int id, float x, float y) {
  InputEvent e;
  e.type = InputEvent::FingerCancel;
  e.finger = id;
  e.position = {x, y};
  return e;
}

InputEvent keyDown(const std::string& key) {
  InputEvent e;
  e.type = InputEvent::KeyDown;
  e.key = key;
  return e;
}

InputEvent keyUp(const std::string& key) {
  InputEvent e;
  e.type = InputEvent::KeyUp;
  e.key = key;
  return e;
}

}  // namespace zb::test
