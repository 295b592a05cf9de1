#include "levelplay/LoadLevel.h"

#include "levelplay/progress.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/runtime.h"

namespace zb {

void LoadLevel::start() {
  if (Prefs* prefs = program().prefs) prefs->setInt("carpmak", 1);
  rt().loadScene(progressTables(program()).levelToLoad);
}

}  // namespace zb
