// Registers the level-play components under their scene names.
#pragma once

namespace zb {
class Registry;
void registerLevelplayComponents(Registry& r);
}  // namespace zb
