// Banner hide: hides the bottom banner once, when its object is first switched on.
// Hides the banner of `reklam` once, when its object is first switched on.
#pragma once

#include "ads/BannerAdScript.h"
#include "platform/runtime/component.h"

namespace zb {

class banergizle : public Component {
  ZB_COMPONENT(banergizle)
 public:
  BannerAdScript* reklam = nullptr;

  void describe(Fields& f) override;
  void start() override;
};

}  // namespace zb
