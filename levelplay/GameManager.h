// The progress holder: mirrors the records of levels 1 to 17 into the program-wide tables.
// Mirrors the records of levels 1 to 17 into the program-wide tables at start and every frame.
#pragma once

#include <array>
#include <string>

#include "levelplay/progress.h"
#include "platform/runtime/component.h"

namespace zb {

class GameManager : public Component {
  ZB_COMPONENT(GameManager)
 public:
  std::array<std::string, kProgressLevels> levelReached;  // levelReached1..17
  std::array<std::string, kProgressLevels> star;          // star1..17

  GameManager();
  void describe(Fields& f) override;
  void start() override { refresh(); }
  void frame() override { refresh(); }
  void refresh();

  // Unlock text and star text of a level, 1 to 17.
  std::string EstadoNivel(int level);
  std::string EstrellasNivel(int level);
};

}  // namespace zb
