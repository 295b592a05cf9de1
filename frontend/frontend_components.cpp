#include "frontend/frontend_components.h"

#include "platform/runtime/registry.h"

namespace zb {

void registerFrontendComponents(Registry& r) { (void)r; }

}  // namespace zb
