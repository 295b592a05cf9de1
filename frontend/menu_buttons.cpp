/*
 * Holds two image buttons that poll for a press each frame and load a fixed scene, and a chooser
 * that acts in start() instead. The buttons share one split, touches on phones and the mouse
 * elsewhere, and leave the null check of their image to the screen_input helpers.
 */
#include "frontend/menu_buttons.h"

#include "frontend/screen_input.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

void ikincimenu::describe(Fields& f) { f.field("banergizle", banergizle); }

void ikincimenu::frame() {
  auto* img = object().get<OverlayImage>();
  if (isPhone(rt().platform())) {
    if (touchesBeganOn(*this, img) == 0) return;
    if (banergizle) banergizle->setShown(true);
    rt().loadScene("anasayfa");
  } else if (mousePressedOn(*this, img)) {
    rt().loadScene("anasayfa");
  }
}

void anamenuyadon::frame() {
  auto* img = object().get<OverlayImage>();
  bool pressed = isPhone(rt().platform()) ? touchesBeganOn(*this, img) > 0 : mousePressedOn(*this, img);
  if (pressed) rt().loadScene("main_menu");
}

void telefonmenu::describe(Fields& f) {
  f.field("buyuk", buyuk);
  f.field("kucuk", kucuk);
}

void telefonmenu::start() {
  // A height of 350 gives the small menu, 351 the large one.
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
