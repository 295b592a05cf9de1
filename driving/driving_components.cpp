/*
 * Adds the driving component types to the given registry, one call for each type, and keeps no
 * state of its own. The camera types are not covered here: they go in through
 * registerCameraComponents(), so a registry that needs both sets must be passed to both functions.
 */
#include "driving/driving_components.h"

#include "driving/DashBoard.h"
#include "driving/ImageHalf.h"
#include "driving/KeyboardDriver.h"
#include "driving/MobileCarController.h"
#include "driving/ParkingAids.h"
#include "driving/SteerButtons.h"
#include "driving/SteeringSwitch.h"
#include "driving/TiltSteer.h"
#include "driving/TutorialHint.h"
#include "driving/TyreDust.h"
#include "driving/TyreMarks.h"
#include "driving/elfreni.h"
#include "driving/kontrolmobile.h"
#include "platform/runtime/registry.h"

namespace zb {

void registerDrivingComponents(Registry& r) {
  r.add<MobileCarController>();
  r.add<elfreni>();
  r.add<kontrolmobile>();
  r.add<DashBoard>();
  r.add<KeyboardDriver>();
  r.add<ImageHalf>();
  r.add<TyreMarks>();
  r.add<TyreDust>();
  r.add<ParkingAids>();
  r.add<TutorialHint>();
  r.add<SteerButtons>();
  r.add<TiltSteer>();
  r.add<SteeringSwitch>();
}

}  // namespace zb
