/*
 * Drives one entry-screen button whose role comes in through the tipoBotonn field. Each frame()
 * turns a press into act(), which switches on that role, and the play and language roles run
 * calis() before their scene loads. The mouse path and the touch path exclude each other, chosen
 * by platform.
 */
#include "frontend/girissayfasi.h"

#include "ads/store_links.h"
#include "frontend/languages.h"
#include "frontend/screen_input.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

const std::vector<EnumName>& botonnNames() {
  static const std::vector<EnumName> names = {{"oyna", 0}, {"ayar", 1}, {"market", 2}, {"arka", 3}};
  return names;
}

void girissayfasi::describe(Fields& f) {
  f.field("tipoBotonn", tipoBotonn, botonnNames());
  f.field("kamyon", kamyon);
  f.field("menu", menu);
  f.field("yuklen", yuklen);
}

void girissayfasi::frame() {
  auto* img = object().get<OverlayImage>();
  if (rt().platform() == PlatformId::WindowsEditor) {
    if (mousePressedOn(*this, img)) act();
    return;
  }
  // mousePressedOn() tests for a missing image itself, but the loop below dereferences img
  // directly.
  if (!img) return;
  // Every touch that began on the image acts; an earlier action of the frame may have hidden it.
  const std::vector<Touch> touches = rt().input().touches;
  for (const Touch& t : touches)
    if (t.phase == TouchPhase::Began && img->hitTest(t.position)) act();
}

void girissayfasi::calis() {
  if (kamyon) kamyon->setShown(false);
  if (menu) menu->setShown(false);
  if (yuklen) yuklen->imageEnabled = true;
}

void girissayfasi::act() {
  switch (tipoBotonn) {
    case Botonn::oyna:
      calis();
      rt().loadScene("main_menu");
      break;
    case Botonn::ayar:
      calis();
      rt().loadScene(languageSelectionScene(storedLanguage(program().prefs)));
      break;
    // No calis() here: no scene is loaded, and nothing in this class would bring the hidden menu
    // back.
    case Botonn::market: openStoreLink(*this, StoreLink::phoneStorePublisher); break;
    case Botonn::arka: rt().loadScene("yaziyaz"); break;
  }
}

}  // namespace zb
