#include "app/game_app.h"
#include "platform/physics/bullet_physics.h"
#include "platform/runtime/registry.h"

namespace zb {

void registerAllComponents(Registry& r) {
  registerPlatformComponents(r);
  registerPhysicsComponents(r);
}

}  // namespace zb
