/*
 * Passes one Registry through the registration function of each module, from the platform to the
 * settings. runGame calls this before an example program's own registerComponents adds to the same
 * registry, and before the Runtime loads the first scene.
 */
#include "app/game_app.h"
#include "layout/layout_components.h"
#include "ads/ads_components.h"
#include "driving/camera/camera_components.h"
#include "driving/driving_components.h"
#include "driving/sound/sound_components.h"
#include "frontend/frontend_components.h"
#include "levelplay/levelplay_components.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics_system.h"
#include "platform/runtime/registry.h"
#include "platform/vehicle/vehicle_components.h"
#include "settings/settings_components.h"

namespace zb {

void registerAllComponents(Registry& r) {
  registerPlatformComponents(r);
  registerPhysicsComponents(r);
  registerLayoutComponents(r);
  registerLevelplayComponents(r);
  registerVehicleComponents(r);
  registerDrivingComponents(r);
  registerSoundComponents(r);
  registerCameraComponents(r);
  registerFrontendComponents(r);
  registerAdsComponents(r);
  registerSettingsComponents(r);
}

}  // namespace zb
