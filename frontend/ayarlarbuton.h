// Settings button (ayarlar buton): the home screens' gear, which opens the settings screen.
// The gear button `ayarlarbuton` on a home screen's overlay image: opens the settings screen and
// remembers the screen to come back to.
#pragma once

#include "platform/core/math.h"
#include "platform/runtime/component.h"

namespace zb {

class ayarlarbuton : public Component {
  ZB_COMPONENT(ayarlarbuton)
 public:
  // A touch on the phones, the primary mouse button elsewhere, like the other menu buttons.
  void frame() override;
};

// Opens the settings scene from the current scene (the GUI menus' gear buttons call it too).
void openSettings(Component& from);

// The GUI home menus' gear: as high as their buttons and square, left of the column's bottom one.
Rect homeGearRect(Rect bottomButton, int H);
// Draws the gear (the "ayarlar" picture) in a GUI pass and opens the settings when it is pressed.
void homeGearButton(Component& from, Gui& g, Rect r);

}  // namespace zb
