/*
 * Adds the one settings component, AutoQuality, to the given registry.
 */
#include "settings/settings_components.h"

#include "platform/runtime/registry.h"
#include "settings/AutoQuality.h"

namespace zb {

void registerSettingsComponents(Registry& r) { r.add<AutoQuality>(); }

}  // namespace zb
