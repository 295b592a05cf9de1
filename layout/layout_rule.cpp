/*
 * Runs a rule's four formulas over a rectangle in place, and applies a role table to the image on
 * a component's own object at the current screen size.
 */
#include "layout/layout_rule.h"

#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

void applyRule(const LayoutRule& rule, int W, int H, Rect& rect) {
  // At 1280 x 720, a new width of 1120 makes an x formula of W - cw give 160.
  rect.width = rule.width(W, H, rect.width, rect.height);
  rect.height = rule.height(W, H, rect.width, rect.height);
  rect.x = rule.x(W, H, rect.width, rect.height);
  rect.y = rule.y(W, H, rect.width, rect.height);
}

bool placeOwnImage(const Component& c, int role, PlaceByRole place) {
  auto* image = c.object().get<OverlayImage>();
  if (!image) return false;
  return place(role, c.rt().width(), c.rt().height(), image->rect);
}

}  // namespace zb
