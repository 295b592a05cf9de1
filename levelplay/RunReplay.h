// The replay of the attempt just made, from the result panel and back to it.
// Watching the run: the result panel's replay button loads the level again, its truck playing
// back the attempt's inputs step by step from the chase camera (the camera button switches the
// view); the replay bar's button, or the end of the attempt, brings back the result panel with
// the attempt's own result. Nothing is written or shown again: no record, no advert.
#pragma once

#include <string>

#include "levelplay/LevelManager.h"
#include "platform/runtime/component.h"

namespace zb {

class OverlayImage;

// The attempt the replay shows, program-wide so that it outlives the scene it came from.
struct WatchedAttempt {
  std::string scene;
  LevelResult result;
  bool ended = false;  // the attempt has ended and its result is kept
};
WatchedAttempt& watchedAttempt(Program& p);

class RunReplay : public Component {
  ZB_COMPONENT(RunReplay)
 public:
  static constexpr size_t kTailSteps = 50;  // a second of the truck after the end, in the replay too

  LevelManager* level = nullptr;  // the scene's level controller, found at start
  OverlayImage* watch = nullptr;  // the result panel's replay button
  SceneObject* bar = nullptr;     // shown while the replay plays
  OverlayImage* leave = nullptr;  // in the bar: back to the result panel
  // The truck's dashboard, and the object that otherwise keeps it with the controls, by path from
  // the scene's root (a scene without a truck has none): while the replay plays (the controls
  // away) the dashboard shows the attempt's speed, gear and pedals.
  std::string dashboard;
  std::string dashboardFollow;

  void describe(Fields& f) override;
  void start() override;
  void frame() override;
  bool playing() const { return playing_; }
  // Places the two buttons for the current screen.
  void place();

 private:
  void finish();
  void showDashboard(bool on);
  bool playing_ = false;
  bool ended_ = false;
  int placedW_ = -1, placedH_ = -1;
};

}  // namespace zb
