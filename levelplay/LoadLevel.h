// The loading scene: resets the interstitial counter and opens the chosen level.
#pragma once

#include <string>

#include "platform/runtime/component.h"

namespace zb {

class LoadLevel : public Component {
  ZB_COMPONENT(LoadLevel)
 public:
  // The frames the loading screen waits at most for the level to be ready to draw.
  static constexpr int kMaxFramesWaited = 10;

  void start() override;
  void frame() override;

 private:
  // Opens the level once it is ready, or once it has waited long enough.
  void openWhenReady();
  std::string level_;
  int waited_ = 0;
  bool opened_ = false;
};

}  // namespace zb
