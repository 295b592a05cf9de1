// One-time redirect: opens a sibling game's store page once per install.
// Opens another sibling game's store page once per install: the first time it starts with the
// stored `etx` at exactly 1, then stores 2.
#pragma once

#include "platform/runtime/component.h"

namespace zb {

class rekdirect : public Component {
  ZB_COMPONENT(rekdirect)
 public:
  void start() override;
};

}  // namespace zb
