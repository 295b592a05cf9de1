/*
 * On a due count, starts a task that polls the shared slot `r_reklamiste` fills, frame by frame,
 * until the advert can be shown.
 */
#include "ads/r_reklamgoster.h"

#include "ads/interstitial.h"
#include "ads/r_reklamiste.h"
#include "platform/ads/ads.h"
#include "platform/runtime/program.h"
#include "platform/runtime/runtime.h"

namespace zb {

void r_reklamgoster::start() {
  carpmasayisi = readAdCounter(program());
  if (!pacingDue(carpmasayisi)) return;
  rt().startTask(this, ReklamiGoster());
}

Task r_reklamgoster::ReklamiGoster() {
  for (;;) {
    // Looked up again on each pass, so an advert replaced meanwhile is the one tested.
    const std::shared_ptr<InterstitialAd>& ad = r_reklamiste::reklamObjesi(program());
    if (!ad) co_return;
    if (ad->isLoaded()) {
      ad->show();
      co_return;
    }
    co_await WaitNextFrame();
  }
}

}  // namespace zb
