// A test program with the driving components, and a stand-in for the truck's physics: it hands
// the drivetrain to the controller and the instruments at start and polls the controller every
// frame, as the vehicle does.
#pragma once

#include <string>

#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/vehicle/vehicle_controller.h"
#include "tests/support/test_program.h"

namespace zb::test {

class FakeVehicle : public Component {
  ZB_COMPONENT(FakeVehicle)
 public:
  VehicleController* controller = nullptr;
  VehicleInputs last;  // what the last poll answered
  int polls = 0;

  void describe(Fields& f) override;
  void start() override;
  void frame() override;
};

class DrivingGame : public TestGame {
 public:
  DrivingGame();
  // Copies a shipped scene part (for example "parts/level_ui") into the test's scene folder.
  void copyShippedPart(const std::string& name);
  SceneObject* find(const std::string& path) const { return runtime->scene()->find(path); }
  template <class T>
  T* get(const std::string& path) const {
    SceneObject* o = find(path);
    return o ? o->get<T>() : nullptr;
  }
  OverlayImage* image(const std::string& path) const { return get<OverlayImage>(path); }
};

InputEvent fingerCancel(int id, float x, float y);
InputEvent keyDown(const std::string& key);
InputEvent keyUp(const std::string& key);

}  // namespace zb::test
