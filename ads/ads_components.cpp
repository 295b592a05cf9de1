#include "ads/ads_components.h"

#include "platform/runtime/registry.h"

namespace zb {

void registerAdsComponents(Registry& r) { (void)r; }

}  // namespace zb
