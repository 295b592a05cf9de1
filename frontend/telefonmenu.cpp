/*
 * Shows one of two menu objects and hides the other, chosen from the screen height in start() and
 * not revised per frame.
 */
#include "frontend/telefonmenu.h"

#include "frontend/screen_input.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

void telefonmenu::describe(Fields& f) {
  f.field("buyuk", buyuk);
  f.field("kucuk", kucuk);
}

void telefonmenu::start() {
  // A height of 350 shows kucuk, 351 shows buyuk.
  bool large = largeMenuFits(rt().height());
  if (large) {
    if (buyuk) buyuk->setShown(true);
    if (kucuk) kucuk->setShown(false);
  } else {
    if (buyuk) buyuk->setShown(false);
    if (kucuk) kucuk->setShown(true);
  }
}

}  // namespace zb
