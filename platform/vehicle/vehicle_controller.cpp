/*
 * Gives the controller's no-input answer, ties the drivetrain's settings to their field names, and
 * stores shift requests that the vehicle carries out and clears.
 */
#include "platform/vehicle/vehicle_controller.h"

namespace zb {

void VehicleController::GetInput(float& throttleInput, float& brakeInput, float& steerInput, float& handbrakeInput,
                                 float& clutchInput, bool& startEngineInput, int& targetGear) {
  throttleInput = brakeInput = steerInput = handbrakeInput = clutchInput = 0;
  startEngineInput = false;
  // Naming the gear already engaged starts no shift, since the vehicle acts only on a different
  // one.
  targetGear = drivetrain ? drivetrain->gear : 0;
}

void Drivetrain::describe(Fields& f) {
  f.field("gearRatios", gearRatios);
  f.field("neutral", neutral);
  f.field("finalDriveRatio", finalDriveRatio);
  f.field("minRPM", minRPM);
  f.field("maxRPM", maxRPM);
  f.field("maxTorque", maxTorque);
  f.field("torqueRPM", torqueRPM);
  f.field("shiftTime", shiftTime);
  f.field("automatic", automatic);
  f.field("autoReverse", autoReverse);
  f.field("autoClutch", autoClutch);
  f.field("hasClutch", hasClutch);
  f.field("engineInertia", engineInertia);
  f.field("engineBrakeTorque", engineBrakeTorque);
  f.field("clutchMaxTorque", clutchMaxTorque);
  f.field("clutchEngageRPM", clutchEngageRPM);
  f.field("upShiftRPM", upShiftRPM);
  f.field("downShiftRPM", downShiftRPM);
  f.field("gear", gear);
}

bool Drivetrain::shiftTo(int target) {
  // With the default eight ratios, 0 to 7 pass and 8 is refused; a refusal leaves an earlier
  // request standing.
  if (target < 0 || target > lastGear()) return false;
  requested_ = target;
  return true;
}

}  // namespace zb
