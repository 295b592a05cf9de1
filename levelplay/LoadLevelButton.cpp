/*
 * Shows one level button from records read a single time at start, then only watches for a press.
 * A record changed later goes unseen until the component starts again.
 */
#include "levelplay/LoadLevelButton.h"

#include "levelplay/level_select.h"
#include "levelplay/progress.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/object.h"
#include "platform/runtime/program.h"

namespace zb {

void LoadLevelButton::describe(Fields& f) {
  f.field("levelToLoad", levelToLoad);
  f.field("levelToLoad_name", levelToLoad_name);
  f.field("levelToLoad_star", levelToLoad_star);
  f.field("banergizle", banergizle);
}

void LoadLevelButton::start() {
  Prefs* prefs = program().prefs;
  // The name "level1" skips the store, so that button is open even without preferences; any other
  // name with no record counts as locked.
  if (levelToLoad_name == "level1")
    levelReached = "unlocked";
  else
    levelReached = prefs ? prefs->getString(levelToLoad_name, "locked") : "locked";
  star = prefs ? prefs->getString(levelToLoad_star, "0") : "0";
  nivelDesbloqueado = isUnlockedText(levelReached);
  levelStars = findStarImage(object());
  showState(*this, levelToLoad, nivelDesbloqueado, star, levelStars);
}

void LoadLevelButton::frame() {
  if (!nivelDesbloqueado || !pressedThisFrame(*this)) return;
  if (banergizle) banergizle->setShown(true);
  CargarNivel(*this, std::to_string(levelToLoad));
}

}  // namespace zb
