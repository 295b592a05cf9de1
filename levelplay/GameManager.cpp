/*
 * Copies the unlock and star records from the preferences into its own arrays, then into the
 * shared progress tables. EstadoNivel and EstrellasNivel read the tables, not the arrays, so their
 * answers are as fresh as the last refresh.
 */
#include "levelplay/GameManager.h"

#include "platform/prefs/prefs.h"
#include "platform/runtime/program.h"

namespace zb {

GameManager::GameManager() {
  levelReached.fill("locked");
  levelReached[0] = "unlocked";
  star.fill("0");
}

void GameManager::describe(Fields& f) {
  // Field names count from 1 and the arrays from 0: levelReached5 is levelReached[4].
  for (int i = 0; i < kProgressLevels; ++i) {
    std::string n = std::to_string(i + 1);
    f.field(("levelReached" + n).c_str(), levelReached[i]);
    f.field(("star" + n).c_str(), star[i]);
  }
}

void GameManager::refresh() {
  ProgressTables& t = progressTables(program());
  Prefs* prefs = program().prefs;
  t.totalLevels = static_cast<int>(t.levels.size());
  levelReached[0] = "unlocked";  // no record is kept for level 1
  // Without a preferences store the arrays keep their present values, which are still copied to
  // the tables below.
  if (prefs) {
    for (int n = 2; n <= kProgressLevels; ++n) levelReached[n - 1] = prefs->getString(unlockKey(n), "locked");
    for (int n = 1; n <= kProgressLevels; ++n) star[n - 1] = prefs->getString(starKey(n), "0");
  }
  t.levels = levelReached;
  t.levelStars = star;
}

std::string GameManager::EstadoNivel(int level) {
  // Levels outside the tables read as locked, which also keeps level - 1 in bounds.
  if (level < 1 || level > kProgressLevels) return "locked";
  return progressTables(program()).levels[level - 1];
}

std::string GameManager::EstrellasNivel(int level) {
  if (level < 1 || level > kProgressLevels) return "0";
  return progressTables(program()).levelStars[level - 1];
}

}  // namespace zb
