#include "levelplay/levelplay_components.h"

#include "levelplay/Barrier.h"
#include "levelplay/BotonesResultado.h"
#include "levelplay/LevelManager.h"
#include "levelplay/ResultPanel.h"
#include "levelplay/RunReplay.h"
#include "levelplay/arabacarpma.h"
#include "levelplay/level_select.h"
#include "levelplay/pausemenu.h"
#include "levelplay/progress.h"
#include "platform/runtime/registry.h"

namespace zb {

void registerLevelplayComponents(Registry& r) {
  r.add<GameManager>();
  r.add<LevelManager>();
  r.add<arabacarpma>();
  r.add<Barrier>();
  r.add<BotonesResultado>();
  r.add<ResultPanel>();
  r.add<RunReplay>();
  r.add<pausemenu>();
  r.add<LoadLevelButton1>();
  r.add<LoadLevelButton>();
  r.add<LoadLevel>();
  r.add<PageButton>();
  r.add<ShowWith>();
  r.add<BackKey>();
}

}  // namespace zb
