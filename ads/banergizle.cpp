/*
 * Hides the linked banner at start; an unset link or empty banner does nothing.
 */
#include "ads/banergizle.h"

#include "platform/ads/ads.h"

namespace zb {

void banergizle::describe(Fields& f) { f.field("reklam", reklam); }

void banergizle::start() {
  if (reklam && reklam->bannerView) reklam->bannerView->hide();
}

}  // namespace zb
