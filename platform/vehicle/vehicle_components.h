// Registers the vehicle components: drivetrain, controller base, the truck's physics, trailers and ground surfaces.
#pragma once

namespace zb {
class Registry;
void registerVehicleComponents(Registry& r);
}  // namespace zb
