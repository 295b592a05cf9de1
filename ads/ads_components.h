// Registers the ads components under their scene names.
#pragma once

namespace zb {
class Registry;
void registerAdsComponents(Registry& r);
}  // namespace zb
