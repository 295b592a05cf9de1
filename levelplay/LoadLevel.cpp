#include "levelplay/LoadLevel.h"

#include "levelplay/progress.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/runtime.h"

namespace zb {

void LoadLevel::start() {
  if (Prefs* prefs = program().prefs) prefs->setInt("carpmak", 1);
  level_ = progressTables(program()).levelToLoad;
  // The level is made and got ready to draw over the next frames while this screen shows, so
  // that neither they nor the level's first frame stall; a run that draws nothing opens it now.
  rt().prepareScene(level_);
  openWhenReady();
}

void LoadLevel::frame() { openWhenReady(); }

void LoadLevel::openWhenReady() {
  if (opened_) return;
  if (!rt().scenePrepared(level_) && waited_++ < kMaxFramesWaited) return;
  opened_ = true;
  rt().loadScene(level_);
}

}  // namespace zb
