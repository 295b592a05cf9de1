/*
 * Opens the settings screen from a home screen, either from an overlay image polled each frame or
 * from a gear drawn in a GUI menu's pass. Both ways end in openSettings, which leaves the current
 * scene's name in the program-wide SettingsReturn for the settings screen's close().
 */
#include "frontend/ayarlarbuton.h"

#include "frontend/ayarlar.h"
#include "driving/sound/menu_click.h"
#include "frontend/screen_input.h"
#include "platform/gui/gui.h"
#include "platform/overlay/overlay.h"
#include "platform/render/picture.h"
#include "platform/runtime/program.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

void openSettings(Component& from) {
  from.program().global<SettingsReturn>().scene = from.rt().sceneName();
  from.rt().loadScene("ayarlar");
}

Rect homeGearRect(Rect bottomButton, int H) {
  const float size = bottomButton.height;
  // With the bottom button at x = 800, 90 high, and H = 720, the gear stands at 800 - 90 - 18 =
  // 692.
  return {bottomButton.x - size - static_cast<float>(H) / 40.0f, bottomButton.y, size, size};
}

void homeGearButton(Component& from, Gui& g, Rect r) {
  // Without the picture the button shows a star, so the settings can still be reached.
  PictureRef gear = from.program().pictures ? from.program().pictures->find("ayarlar") : nullptr;
  g.name("buttonSettings");
  const bool pressed = gear ? g.button(r, gear) : g.button(r, "*");
  if (!pressed) return;
  playMenuClick(from.program());
  openSettings(from);
}

void ayarlarbuton::frame() {
  auto* img = object().get<OverlayImage>();
  const bool pressed = isPhone(rt().platform()) ? touchesBeganOn(*this, img) > 0 : mousePressedOn(*this, img);
  if (pressed) openSettings(*this);
}

}  // namespace zb
