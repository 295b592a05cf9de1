#include "app/game_app.h"
#include "layout/layout_components.h"
#include "levelplay/levelplay_components.h"
#include "platform/physics/bullet_physics.h"
#include "platform/runtime/registry.h"

namespace zb {

void registerAllComponents(Registry& r) {
  registerPlatformComponents(r);
  registerPhysicsComponents(r);
  registerLayoutComponents(r);
  registerLevelplayComponents(r);
}

}  // namespace zb
