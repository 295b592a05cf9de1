// The level-select screen's page button: shows one page of level buttons, hides the other.
// The level-select screen's page button: a press shows one page of level buttons and hides the
// other (levels 21 to 29 sit on the second page).
#pragma once

#include "platform/runtime/component.h"

namespace zb {

class PageButton : public Component {
  ZB_COMPONENT(PageButton)
 public:
  SceneObject* show = nullptr;
  SceneObject* hide = nullptr;
  void describe(Fields& f) override;
  void frame() override;
};

}  // namespace zb
