// The level controller: one attempt at a level, with its clock, task line, outcome and stars.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/component.h"

namespace zb {

class OverlayText;
class OverlayImage;

// Program-wide state of the level run; it outlives the level scene.
struct LevelRunState {
  bool gameEnded = false;
  bool requireTrailerToWin = false;
  int nextLevel = 0;
};
LevelRunState& levelRunState(Program& p);

// How an attempt ended, as the result panel shows it.
struct LevelResult {
  std::string message;       // the rating message, the all-levels message or the loss reason
  std::string starsPicture;  // "Stars_1".."Stars_3" after a win, empty after a loss
  int stars = 0;
  bool nextShown = false;    // the next-level button is offered
};

class LevelManager : public Component {
  ZB_COMPONENT(LevelManager)
 public:
  int time = 30;
  int timeFor3Stars = 20;
  int timeFor2Stars = 10;
  bool romorkgereklimi = false;

  SceneObject* GUIGameControls = nullptr;
  SceneObject* GUIResults = nullptr;
  SceneObject* tpause = nullptr;
  SceneObject* tcamera = nullptr;
  SceneObject* GUIButtonNextLevel = nullptr;
  OverlayText* TimerLabel = nullptr;
  OverlayText* GUITask = nullptr;
  OverlayImage* starsResult = nullptr;
  OverlayText* resultLabel = nullptr;

  void describe(Fields& f) override;
  void start() override;

  void Win();
  void GameOver(const std::string& reason);
  void Clock();
  void StartClock();
  void StopClock();

  // The stars of the last win (0 before any).
  int lastRating() const { return lastRating_; }

  // A replay of the attempt: the run plays as it did (the clock, the end flag) but the controls
  // stay hidden and its end neither shows the result nor writes a record.
  void setReplaying(bool on);
  bool replaying() const { return replaying_; }
  // The result panel as it stands now, after the level ended.
  LevelResult result() const;
  // Brings the result panel up with an earlier attempt's result, writing nothing.
  void ShowResult(const LevelResult& r);

 private:
  uint64_t clockTimer_ = 0;
  int lastRating_ = 0;
  bool replaying_ = false;
};

}  // namespace zb
