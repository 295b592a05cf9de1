#include "levelplay/RunReplay.h"

#include <algorithm>

#include "layout/hud_layout.h"
#include "levelplay/BotonesResultado.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/scene.h"
#include "platform/runtime/scene_replay.h"
#include "platform/vehicle/drive_replay.h"

namespace zb {

WatchedAttempt& watchedAttempt(Program& p) { return p.global<WatchedAttempt>(); }

void RunReplay::describe(Fields& f) {
  f.field("watch", watch);
  f.field("bar", bar);
  f.field("leave", leave);
  f.field("dashboard", dashboard);
  f.field("dashboardFollow", dashboardFollow);
}

void RunReplay::place() {
  int W = rt().width(), H = rt().height();
  placedW_ = W;
  placedH_ = H;
  if (watch) {
    watch->anchor = {0, 0};
    watch->rect = resultLayout(W, H).replay;
  }
  if (leave) {
    // The pause button's place: the replay has no pause.
    leave->anchor = {0, 0};
    leave->rect = hudLayout(W, H).pause;
  }
}

void RunReplay::start() {
  if (Scene* s = object().scene()) level = s->root().getInChildren<LevelManager>();
  place();
  const std::string& scene = rt().sceneName();
  WatchedAttempt& attempt = watchedAttempt(program());
  DriveReplay& drive = driveReplay(program());
  playing_ = level && sceneReplay(program()).playing && drive.scene == scene && attempt.ended && attempt.scene == scene;
  if (bar) bar->setShown(playing_);
  if (!playing_) {
    attempt = WatchedAttempt{};
    attempt.scene = scene;
    return;
  }
  level->setReplaying(true);
  if (level->tpause) level->tpause->setShown(false);
  if (level->tcamera) level->tcamera->setShown(true);
  showDashboard(true);
}

void RunReplay::showDashboard(bool on) {
  Scene* s = object().scene();
  SceneObject* follow = s && !dashboardFollow.empty() ? s->find(dashboardFollow) : nullptr;
  SceneObject* dash = s && !dashboard.empty() ? s->find(dashboard) : nullptr;
  // Held while the replay plays; back on afterwards, it puts the dashboard away with the controls.
  if (follow) follow->setShown(!on);
  if (dash && (on || !follow)) dash->setShown(on);
}

void RunReplay::finish() {
  playing_ = false;
  ended_ = true;
  // The rest of the level runs on its own time again.
  sceneReplay(program()).playing = false;
  if (bar) bar->setShown(false);
  showDashboard(false);  // the result panel stands alone
  if (level) level->ShowResult(watchedAttempt(program()).result);
}

void RunReplay::frame() {
  if (rt().width() != placedW_ || rt().height() != placedH_) place();
  DriveReplay& drive = driveReplay(program());
  if (playing_) {
    if ((leave && pressesOn(rt(), *leave) > 0) || drive.playedOut()) finish();
    return;
  }
  const std::string& scene = rt().sceneName();
  WatchedAttempt& attempt = watchedAttempt(program());
  if (!ended_ && level && levelRunState(program()).gameEnded) {
    ended_ = true;
    attempt.result = level->result();
    attempt.ended = true;
    // The recording goes on a moment, so the replay shows the truck come to rest.
    if (drive.scene == scene) drive.limit = std::min(drive.steps.size() + kTailSteps, DriveReplay::kMaxSteps);
  }
  // Offered only with an attempt to show.
  bool offered = ended_ && attempt.ended && drive.scene == scene && !drive.steps.empty();
  if (watch) watch->imageEnabled = offered;
  if (offered && watch && pressesOn(rt(), *watch) > 0) {
    sceneReplay(program()).next = scene;
    rt().loadScene(scene);
  }
}

}  // namespace zb
