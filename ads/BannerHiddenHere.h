// Keeps the banner advert off a screen whose controls reach its bottom edge.
// Keeps the banner off a screen whose controls reach the bottom edge (the levels, free drive, the
// level select): hides whatever banner is up when it starts and on every frame while its object
// is shown, so no road into the screen can leave one over a control.
#pragma once

#include "platform/runtime/component.h"

namespace zb {

class BannerHiddenHere : public Component {
  ZB_COMPONENT(BannerHiddenHere)
 public:
  void start() override;
  void frame() override;
};

}  // namespace zb
