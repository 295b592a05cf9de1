// Registers the vehicle components (drivetrain, controller base, the truck and its wheels).
#pragma once

namespace zb {
class Registry;
void registerVehicleComponents(Registry& r);
}  // namespace zb
