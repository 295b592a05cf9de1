// A level button of the level-select screen, refreshed from the records every frame.
#pragma once

#include <array>
#include <string>

#include "levelplay/progress.h"
#include "platform/runtime/component.h"

namespace zb {

class OverlayImage;

class LoadLevelButton1 : public Component {
  ZB_COMPONENT(LoadLevelButton1)
 public:
  int levelToLoad = 1;
  bool nivelDesbloqueado = false;
  OverlayImage* levelStarss = nullptr;
  std::array<std::string, kSelectLevels> levelReached;
  std::array<std::string, kSelectLevels> star;

  LoadLevelButton1();
  void describe(Fields& f) override;
  void start() override { refresh(); }
  void frame() override;
  void refresh();
  std::string EstadoNivel(int level);
  std::string EstrellasNivel(int level);
};

}  // namespace zb
