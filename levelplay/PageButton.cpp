/*
 * On a press, hides before it shows, so an object set as both ends up shown.
 */
#include "levelplay/PageButton.h"

#include "levelplay/level_select.h"
#include "platform/runtime/object.h"

namespace zb {

void PageButton::describe(Fields& f) {
  f.field("show", show);
  f.field("hide", hide);
}

void PageButton::frame() {
  if (!pressedThisFrame(*this)) return;
  if (hide) hide->setShown(false);
  if (show) show->setShown(true);
}

}  // namespace zb
