/*
 * Hides the program's banners at start and again each frame, doing nothing without an ads SDK.
 */
#include "ads/BannerHiddenHere.h"

#include "platform/ads/ads.h"
#include "platform/runtime/program.h"

namespace zb {

void BannerHiddenHere::start() {
  if (program().ads) program().ads->hideBanners();
}

void BannerHiddenHere::frame() {
  if (program().ads) program().ads->hideBanners();
}

}  // namespace zb
