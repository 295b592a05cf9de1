// Main-menu design (dizayn): places one image of the main menu by its role.
// Places one overlay image of the main menu (home-screen image or level-grid image) by its role,
// every frame, so it follows a change of screen size.
#pragma once

#include "layout/levelmy_layout.h"
#include "platform/runtime/component.h"

namespace zb {

class mainmenu_dizayn : public Component {
  ZB_COMPONENT(mainmenu_dizayn)
 public:
  levelmy tipoBoton = levelmy::l1;

  void describe(Fields& f) override { f.field("tipoBoton", tipoBoton, levelmyNames()); }
  // Hidden objects run no steps, so an image shown again is placed in its first frame back.
  void frame() override;
};

}  // namespace zb
