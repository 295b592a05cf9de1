/*
 * Hands the level-play component classes to the registry by type alone, so a class added to this
 * list needs its header included above as well as its own add line.
 */
#include "levelplay/levelplay_components.h"

#include "levelplay/BackKey.h"
#include "levelplay/Barrier.h"
#include "levelplay/BotonesResultado.h"
#include "levelplay/GameManager.h"
#include "levelplay/LevelManager.h"
#include "levelplay/LoadLevel.h"
#include "levelplay/LoadLevelButton.h"
#include "levelplay/LoadLevelButton1.h"
#include "levelplay/PageButton.h"
#include "levelplay/ResultPanel.h"
#include "levelplay/RunReplay.h"
#include "levelplay/ShowWith.h"
#include "levelplay/arabacarpma.h"
#include "levelplay/pausemenu.h"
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
  // LoadLevelButton1 and LoadLevelButton are two separate classes, so each needs its own entry.
  r.add<LoadLevelButton1>();
  r.add<LoadLevelButton>();
  r.add<LoadLevel>();
  r.add<PageButton>();
  r.add<ShowWith>();
  r.add<BackKey>();
}

}  // namespace zb
