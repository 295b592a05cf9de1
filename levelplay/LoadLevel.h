// The loading scene: resets the interstitial counter and opens the chosen level.
#pragma once

#include "platform/runtime/component.h"

namespace zb {

class LoadLevel : public Component {
  ZB_COMPONENT(LoadLevel)
 public:
  void start() override;
};

}  // namespace zb
