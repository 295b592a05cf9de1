/*
 * Spells the store keys of the level records and gives the program-wide tables their starting
 * values.
 */
#include "levelplay/progress.h"

#include "platform/prefs/prefs.h"
#include "platform/runtime/program.h"

namespace zb {

std::string unlockKey(int level) { return "level" + std::to_string(level); }
std::string starKey(int level) { return "level" + std::to_string(level) + "star"; }
bool isUnlockedText(const std::string& text) { return text == "unlocked"; }

ProgressTables::ProgressTables() {
  // Fill comes first because it overwrites every slot; index 0, level 1, is opened after it.
  levels.fill("locked");
  levels[0] = "unlocked";
  levelStars.fill("0");
}

ProgressTables& progressTables(Program& p) { return p.global<ProgressTables>(); }

}  // namespace zb
