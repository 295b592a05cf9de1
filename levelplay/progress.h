// The player's level records: the store keys of level play and the progress holder GameManager.
#pragma once

#include <array>
#include <string>

#include "platform/runtime/component.h"

namespace zb {

class Prefs;

constexpr int kProgressLevels = 17;  // levels with records that level play writes
constexpr int kSelectLevels = 29;    // levels on the level-select screen

// Store keys: "level2".."level29" unlock records, "level1star".."level29star" star records.
std::string unlockKey(int level);
std::string starKey(int level);
// An unlock record counts only when its text is exactly "unlocked"; level 1 is always open.
bool isUnlockedText(const std::string& text);

// Program-wide tables of the progress holder; they outlive every scene.
struct ProgressTables {
  std::array<std::string, kProgressLevels> levels;
  std::array<std::string, kProgressLevels> levelStars;
  int totalLevels = 0;
  std::string levelToLoad;
  ProgressTables();
};

// Mirrors the records of levels 1 to 17 into the program-wide tables at start and every frame.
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

ProgressTables& progressTables(Program& p);

}  // namespace zb
