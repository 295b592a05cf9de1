/*
 * Turns contacts into the level's outcome. Win and GameOver both set gameEnded, and both handlers
 * test it first, so the earliest outcome stands and staying in the goal does not win again each
 * step.
 */
#include "levelplay/arabacarpma.h"

#include "levelplay/LevelManager.h"
#include "platform/runtime/object.h"

namespace zb {

bool isHarmlessName(const std::string& name) { return name == "Plane" || name == "Ground" || name == "arabaengel"; }

void arabacarpma::describe(Fields& f) { f.field("levelManager", levelManager); }

void arabacarpma::triggerStay(const Contact& c) {
  if (!c.otherObject || !levelManager) return;
  if (c.otherObject->name() == "WinPoint" && !levelRunState(program()).gameEnded) levelManager->Win();
}

void arabacarpma::contactBegin(const Contact& c) {
  if (!c.otherObject || !levelManager) return;
  if (!isHarmlessName(c.otherObject->name()) && !levelRunState(program()).gameEnded)
    levelManager->GameOver("Crashed !!");
}

}  // namespace zb
