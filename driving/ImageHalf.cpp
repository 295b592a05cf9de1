/*
 * Copies the panel's anchor and half its rectangle onto the overlay image on this same object.
 */
#include "driving/ImageHalf.h"

#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"

namespace zb {

void ImageHalf::describe(Fields& f) {
  f.field("panel", panel);
  f.field("half", half, {{"upper", 0}, {"lower", 1}});
}

void ImageHalf::place() {
  auto* img = object().get<OverlayImage>();
  if (!img || !panel) return;
  Rect r = panel->rect;
  // With y 10 and height 80, lower spans 10 to 50 and upper 50 to 90.
  r.height *= 0.5f;
  if (half == Half::upper) r.y += r.height;  // overlay y grows upward
  img->anchor = panel->anchor;
  img->rect = r;
}

}  // namespace zb
