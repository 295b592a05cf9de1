// Registers the driving components under their scene names.
#pragma once

namespace zb {
class Registry;
void registerDrivingComponents(Registry& r);
}  // namespace zb
