// Registers the settings' components under their scene names.
#pragma once

namespace zb {
class Registry;
void registerSettingsComponents(Registry& r);
}  // namespace zb
