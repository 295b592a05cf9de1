// A single level button that reads its two records once, at start.
#pragma once

#include <string>

#include "platform/runtime/component.h"

namespace zb {

class OverlayImage;

class LoadLevelButton : public Component {
  ZB_COMPONENT(LoadLevelButton)
 public:
  int levelToLoad = 1;
  std::string levelToLoad_name;
  std::string levelToLoad_star;
  SceneObject* banergizle = nullptr;
  OverlayImage* levelStars = nullptr;
  std::string levelReached = "unlocked";
  std::string star = "0";
  bool nivelDesbloqueado = false;

  void describe(Fields& f) override;
  void start() override;
  void frame() override;
};

}  // namespace zb
