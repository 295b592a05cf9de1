/*
 * Adds TruckSound to the registry it is given.
 */
#include "driving/sound/sound_components.h"

#include "driving/sound/TruckSound.h"
#include "platform/runtime/registry.h"

namespace zb {

void registerSoundComponents(Registry& r) { r.add<TruckSound>(); }

}  // namespace zb
