// Back to the main menu (ana menuye don): its image opens the level select.
// Its image loads "main_menu": a touch on the phones, the primary mouse button elsewhere.
#pragma once

#include "platform/runtime/component.h"

namespace zb {

class anamenuyadon : public Component {
  ZB_COMPONENT(anamenuyadon)
 public:
  void frame() override;
};

}  // namespace zb
