#include "platform/vehicle/vehicle_components.h"

#include "platform/runtime/registry.h"
#include "platform/vehicle/vehicle_controller.h"

namespace zb {

void registerVehicleComponents(Registry& r) {
  r.add<VehicleController>();
  r.add<Drivetrain>();
}

}  // namespace zb
