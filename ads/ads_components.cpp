/*
 * Adds the six advert component types to the given registry; a type left out here is not
 * registered by this function.
 */
#include "ads/ads_components.h"

#include "ads/BannerAdScript.h"
#include "ads/BannerHiddenHere.h"
#include "ads/banergizle.h"
#include "ads/debe.h"
#include "ads/r_reklamgoster.h"
#include "ads/r_reklamiste.h"
#include "platform/runtime/registry.h"

namespace zb {

void registerAdsComponents(Registry& r) {
  r.add<r_reklamiste>();
  r.add<r_reklamgoster>();
  r.add<BannerAdScript>();
  r.add<banergizle>();
  r.add<BannerHiddenHere>();
  r.add<debe>();
}

}  // namespace zb
