// What the truck's physics exchanges with the game: the driver's inputs, polled once per frame
// from the active vehicle controller, and the drivetrain and controller state the instruments read.
// No physics library appears here; the vehicle component itself lives in platform/vehicle.
#pragma once

#include <vector>

#include "platform/runtime/component.h"

namespace zb {

class Drivetrain;

// The driver's inputs for one frame, in the order GetInput returns them.
struct VehicleInputs {
  float throttleInput = 0;
  float brakeInput = 0;
  float steerInput = 0;      // -1 (left) .. +1 (right)
  float handbrakeInput = 0;
  float clutchInput = 0;     // 0 leaves the clutch to the automatic clutch
  bool startEngineInput = false;
  int targetGear = 0;        // a gear index, see Drivetrain
};

// The vehicle's input source. The vehicle polls the active controller once per frame; the game's
// touch controller overrides GetInput. The base answers "no input, stay in gear".
class VehicleController : public Component {
  ZB_COMPONENT(VehicleController)
 public:
  virtual void GetInput(float& throttleInput, float& brakeInput, float& steerInput, float& handbrakeInput,
                        float& clutchInput, bool& startEngineInput, int& targetGear);

  // Set by the vehicle each physics step, read by the instruments.
  float throttle = 0;  // applied throttle, 0..1 (after auto-reverse and traction control)
  float brake = 0;     // applied brake, 0..1 (after auto-reverse and anti-lock braking)
  float steering = 0;  // applied steering, -1..1
  float handbrake = 0;
  bool TCSTriggered = false;  // traction control is cutting throttle
  bool ABSTriggered = false;  // anti-lock braking is releasing a wheel
  bool ESPTriggered = false;  // stability control is braking a wheel
  bool coupled = false;       // a trailer is coupled

  Drivetrain* drivetrain = nullptr;  // set by the vehicle at start
};

// Engine, clutch and gearbox state. Gear indices: 0 .. neutral-1 are reverse gears (0 the
// furthest from neutral), `neutral` is neutral, neutral + n is forward gear n.
class Drivetrain : public Component {
  ZB_COMPONENT(Drivetrain)
 public:
  void describe(Fields& f) override;

  // Settings (per vehicle, from the scene).
  std::vector<float> gearRatios{-5.0f, 0.0f, 6.2f, 3.7f, 2.4f, 1.6f, 1.15f, 0.85f};  // index as gear
  int neutral = 1;
  float finalDriveRatio = 4.1f;
  float minRPM = 700;    // idle
  float maxRPM = 2600;   // red line
  float maxTorque = 2400;  // N m, at torqueRPM
  float torqueRPM = 1300;
  float shiftTime = 0.35f;  // seconds the clutch is open during a shift
  bool automatic = true;    // shifts up and down by rpm
  bool autoReverse = true;  // brake at a standstill selects reverse; throttle and brake swap
  bool autoClutch = true;   // the clutch closes and opens by itself
  bool hasClutch = true;
  float engineInertia = 2.0f;       // kg m^2, engine and flywheel
  float engineBrakeTorque = 450;    // N m of engine braking at the red line with the throttle shut
  float clutchMaxTorque = 3600;     // N m the closed clutch carries before it slips
  float clutchEngageRPM = 1150;     // the automatic clutch is fully closed from this engine speed
  float upShiftRPM = 2200;          // automatic gears: shift up above this road-speed rpm
  float downShiftRPM = 1050;        // automatic gears: shift down below it

  // State (written by the vehicle).
  int gear = 1;
  float rpm = 700;
  float velo = 0;           // body speed along the truck, m/s, negative backwards
  float wheelTireVelo = 0;  // speed at the driven tyres, m/s, signed
  float clutchPosition = 0; // 0 open .. 1 closed
  bool changingGear = false;

  int lastGear() const { return static_cast<int>(gearRatios.size()) - 1; }
  // Asks for a shift; a target outside 0..lastGear() is ignored. Returns whether it was taken.
  bool shiftTo(int target);
  int requestedGear() const { return requested_; }
  // The vehicle takes the request when it starts the change.
  void clearRequest() { requested_ = -1; }
  bool isReverse(int g) const { return g < neutral; }
  int firstForwardGear() const { return neutral + 1; }
  int firstReverseGear() const { return neutral - 1; }
  // Overall ratio engine : driven wheels in gear g (0 in neutral or for an index outside the box).
  float overallRatio(int g) const {
    return g >= 0 && g <= lastGear() ? gearRatios[static_cast<size_t>(g)] * finalDriveRatio : 0.0f;
  }

 private:
  int requested_ = -1;
};

// A component that shows a vehicle's state (the dashboard); the vehicle hands it the active
// controller at start.
class VehicleInstrument : public Component {
 public:
  VehicleController* carController = nullptr;
};

}  // namespace zb
