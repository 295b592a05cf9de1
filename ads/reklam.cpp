/*
 * On phones, tests the frame's touches against this object's overlay image and opens the sibling's
 * link for those that begin on it.
 */
#include "ads/reklam.h"

#include "ads/store_links.h"
#include "platform/input/input.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

void reklam::frame() {
  if (!isPhone(rt().platform())) return;
  auto* img = object().get<OverlayImage>();
  if (!img) return;
  for (const Touch& t : rt().input().touches)
    if (t.phase == TouchPhase::Began && img->hitTest(t.position)) openStoreLink(*this, StoreLink::siblingStrip);
}

}  // namespace zb
