/*
 * Re-centres the assigned image every frame from the current screen size; with none assigned it
 * does nothing.
 */
#include "layout/centering/ORTALA.h"

#include "layout/layout_rule.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/runtime.h"

namespace zb {

Rect ortalaBarRect(int W, int H, float cw) {
  return {static_cast<float>(W / 2) - cw / 2.0f, static_cast<float>(H - 70), 310, 50};
}

void ORTALA::describe(Fields& f) { f.field("texture", texture); }

void ORTALA::frame() {
  // At W 1280 a starting width of 100 gives x 590, then 485 once it is 310.
  if (texture) texture->rect = ortalaBarRect(rt().width(), rt().height(), texture->rect.width);
}

}  // namespace zb
