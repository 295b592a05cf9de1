#include "driving/driving_components.h"

#include "platform/runtime/registry.h"

namespace zb {

void registerDrivingComponents(Registry& r) { (void)r; }

}  // namespace zb
