/*
 * Adds the concrete vehicle components to the registry; VehicleInstrument stays out, as a base
 * class that carries no ZB_COMPONENT mark of its own.
 */
#include "platform/vehicle/vehicle_components.h"

#include "platform/runtime/registry.h"
#include "platform/vehicle/ground_surface.h"
#include "platform/vehicle/trailer.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_physics.h"

namespace zb {

void registerVehicleComponents(Registry& r) {
  r.add<VehicleController>();
  r.add<Drivetrain>();
  r.add<VehiclePhysics>();
  r.add<Trailer>();
  r.add<GroundSurface>();
}

}  // namespace zb
