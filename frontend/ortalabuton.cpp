/*
 * Passes a press on the button's image to press(), which closes the pop-up for both roles and
 * opens the store link only for indir. ortala::behind() also reads elemanlar from this component,
 * to find the pictures to shelve while those elements are hidden.
 */
#include "frontend/ortalabuton.h"

#include "ads/store_links.h"
#include "frontend/screen_input.h"
#include "frontend/ortala.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

const std::vector<EnumName>& ortalarolNames() {
  // The numbers must match the ortalarol values.
  static const std::vector<EnumName> names = {{"indir", 0}, {"kapat", 1}};
  return names;
}

void ortalabuton::describe(Fields& f) {
  f.field("tipoBoton", tipoBoton, ortalarolNames());
  f.field("popup", popup);
  f.field("elemanlar", elemanlar);
}

void ortalabuton::frame() {
  auto* img = object().get<OverlayImage>();
  bool pressed = isPhone(rt().platform()) ? touchesBeganOn(*this, img) > 0 : mousePressedOn(*this, img);
  if (pressed) press();
}

void ortalabuton::press() {
  if (tipoBoton == ortalarol::indir) openStoreLink(*this, StoreLink::siblingPromotion);
  if (popup) popup->close();
  if (elemanlar) elemanlar->setShown(true);
}

}  // namespace zb
