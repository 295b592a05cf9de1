// Level-select design (dizayn): places one image of the level-select screen by its role.
// Places one overlay image of the level-select screen (level button, star strip, next button or
// advertisement image) by its role, every frame, so it follows a change of screen size.
#pragma once

#include "layout/level_layout.h"
#include "platform/runtime/component.h"

namespace zb {

class f_mainmenu_dizayn : public Component {
  ZB_COMPONENT(f_mainmenu_dizayn)
 public:
  level tipoBoton = level::l1;

  void describe(Fields& f) override { f.field("tipoBoton", tipoBoton, levelNames()); }
  // Hidden objects run no steps, so an image shown again is placed in its first frame back.
  void frame() override;
};

}  // namespace zb
