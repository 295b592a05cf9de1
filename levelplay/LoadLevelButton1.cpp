/*
 * Rereads the unlock and star records every frame, publishes them to the tables shared
 * program-wide, then draws this button from those tables.
 */
#include "levelplay/LoadLevelButton1.h"

#include "levelplay/level_select.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/program.h"

namespace zb {

LoadLevelButton1::LoadLevelButton1() {
  levelReached.fill("locked");
  levelReached[0] = "unlocked";
  star.fill("0");
}

void LoadLevelButton1::describe(Fields& f) {
  f.field("levelToLoad", levelToLoad);
  f.field("nivelDesbloqueado", nivelDesbloqueado);
}

std::string LoadLevelButton1::EstadoNivel(int level) {
  // Levels count from 1 and the array from 0, so level 2 reads index 1; a number outside the range
  // counts as locked.
  if (level < 1 || level > kSelectLevels) return "locked";
  return levelSelectTables(program()).levels[level - 1];
}

std::string LoadLevelButton1::EstrellasNivel(int level) {
  if (level < 1 || level > kSelectLevels) return "0";
  return levelSelectTables(program()).levelStars[level - 1];
}

void LoadLevelButton1::refresh() {
  LevelSelectTables& t = levelSelectTables(program());
  t.totalLevels = static_cast<int>(t.levels.size());
  levelReached[0] = "unlocked";
  if (Prefs* prefs = program().prefs) {
    // Starts at 2 so that no record can lock the first level.
    for (int n = 2; n <= kSelectLevels; ++n) levelReached[n - 1] = prefs->getString(unlockKey(n), "locked");
    for (int n = 1; n <= kSelectLevels; ++n) star[n - 1] = prefs->getString(starKey(n), "0");
  }
  // Must come before EstadoNivel and EstrellasNivel below, which read the shared tables, not this
  // button's arrays.
  t.levels = levelReached;
  t.levelStars = star;
  nivelDesbloqueado = isUnlockedText(EstadoNivel(levelToLoad));
  levelStarss = findStarImage(object());
  showState(*this, levelToLoad, nivelDesbloqueado, EstrellasNivel(levelToLoad), levelStarss);
}

void LoadLevelButton1::frame() {
  refresh();
  if (nivelDesbloqueado && pressedThisFrame(*this)) CargarNivel(*this, std::to_string(levelToLoad));
}

}  // namespace zb
