// Advert picture: a sibling game's image whose touch opens that game's store page.
// A sibling game's picture: each touch that begins on it opens that game's store page, on the
// phones only (elsewhere it ignores the mouse).
#pragma once

#include "platform/runtime/component.h"

namespace zb {

class reklam : public Component {
  ZB_COMPONENT(reklam)
 public:
  void frame() override;
};

}  // namespace zb
