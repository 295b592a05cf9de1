// The player's level records: the store keys of level play and the program-wide tables that the
// progress holder (`GameManager`) fills.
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

ProgressTables& progressTables(Program& p);

}  // namespace zb
