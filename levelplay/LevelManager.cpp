#include "levelplay/LevelManager.h"

#include <limits>

#include "levelplay/level_texts.h"
#include "levelplay/progress.h"
#include "platform/overlay/overlay.h"
#include "platform/prefs/prefs.h"
#include "platform/render/picture.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

LevelRunState& levelRunState(Program& p) { return p.global<LevelRunState>(); }

namespace {
void show(SceneObject* o, bool on) {
  if (o) o->setShown(on);
}
}  // namespace

void LevelManager::describe(Fields& f) {
  f.field("time", time);
  f.field("timeFor3Stars", timeFor3Stars);
  f.field("timeFor2Stars", timeFor2Stars);
  f.field("romorkgereklimi", romorkgereklimi);
  f.field("GUIGameControls", GUIGameControls);
  f.field("GUIResults", GUIResults);
  f.field("tpause", tpause);
  f.field("tcamera", tcamera);
  f.field("GUIButtonNextLevel", GUIButtonNextLevel);
  f.field("TimerLabel", TimerLabel);
  f.field("GUITask", GUITask);
  f.field("starsResult", starsResult);
  f.field("resultLabel", resultLabel);
}

void LevelManager::start() {
  StartClock();
  LevelRunState& s = levelRunState(program());
  s.gameEnded = false;
  s.requireTrailerToWin = romorkgereklimi;
  std::string line;
  if (GUITask && taskLine(kLevelRunLanguage, s.requireTrailerToWin, &line)) GUITask->text = line;
}

void LevelManager::StartClock() {
  StopClock();  // one clock per level: a second start replaces the first
  clockTimer_ = rt().startTimer(this, 1.0, 1.0, [this] { Clock(); });
}

void LevelManager::StopClock() {
  if (clockTimer_) rt().cancelTimer(clockTimer_);
  clockTimer_ = 0;
}

void LevelManager::Clock() {
  // A scene may set any 32-bit time; the lowest one stays put instead of wrapping to the highest,
  // so it still times out at this tick.
  if (time > std::numeric_limits<int>::min()) time = time - 1;
  if (!replaying_) show(GUIGameControls, true);
  if (TimerLabel) TimerLabel->text = std::to_string(time);
  if (time <= 0) {
    StopClock();
    GameOver("Time Out!");
  }
}

void LevelManager::setReplaying(bool on) {
  replaying_ = on;
  if (on) show(GUIGameControls, false);
}

LevelResult LevelManager::result() const {
  LevelResult r;
  if (resultLabel) r.message = resultLabel->text;
  if (starsResult && starsResult->picture) r.starsPicture = starsResult->picture->name;
  r.stars = lastRating_;
  r.nextShown = GUIButtonNextLevel && GUIButtonNextLevel->shownSelf();
  return r;
}

void LevelManager::ShowResult(const LevelResult& r) {
  StopClock();
  replaying_ = false;
  lastRating_ = r.stars;
  if (resultLabel) resultLabel->text = r.message;
  if (starsResult) {
    PictureStore* pics = program().pictures;
    starsResult->picture = pics && !r.starsPicture.empty() ? pics->find(r.starsPicture) : nullptr;
  }
  show(GUIGameControls, false);
  show(GUIResults, true);
  show(GUIButtonNextLevel, r.nextShown);
  show(tpause, false);
  show(tcamera, false);
  levelRunState(program()).gameEnded = true;
}

void LevelManager::GameOver(const std::string& reason) {
  StopClock();
  if (replaying_) {
    // The replay reaches the end the attempt reached; its result comes back from the attempt.
    levelRunState(program()).gameEnded = true;
    return;
  }
  if (resultLabel) resultLabel->text = reason;
  show(GUIGameControls, false);
  show(GUIResults, true);
  show(GUIButtonNextLevel, false);
  show(tpause, false);
  show(tcamera, false);
  levelRunState(program()).gameEnded = true;
}

void LevelManager::Win() {
  StopClock();
  if (replaying_) {
    levelRunState(program()).gameEnded = true;
    return;
  }
  show(GUIGameControls, false);
  show(GUIResults, true);
  show(tpause, false);
  show(tcamera, false);

  // A scene whose name carries no number plays as a level outside 1..17.
  int level = levelNumber(rt().sceneName());
  LevelRunState& s = levelRunState(program());
  // The last 32-bit level has no next one to name: the next-level button asks for it again.
  s.nextLevel = level < std::numeric_limits<int>::max() ? level + 1 : level;
  s.gameEnded = true;

  int stars = starRating(time, timeFor3Stars, timeFor2Stars);
  lastRating_ = stars;
  Prefs* prefs = program().prefs;
  // The star and unlock records reach the disk together, in one sync instead of one each.
  PrefsBatch records(prefs);
  if (prefs && level >= 1 && level <= kProgressLevels) prefs->setString(starKey(level), std::to_string(stars));

  if (starsResult) {
    PictureStore* pics = program().pictures;
    starsResult->picture = pics ? pics->find("Stars_" + std::to_string(stars)) : nullptr;
  }

  std::string msg;
  if (resultLabel && ratingMessage(kLevelRunLanguage, stars, &msg)) resultLabel->text = msg;

  if (level == progressTables(program()).totalLevels) {
    if (resultLabel && allLevelsMessage(kLevelRunLanguage, &msg)) resultLabel->text = msg;
    show(GUIButtonNextLevel, false);
  } else if (prefs && level >= 1 && level < kProgressLevels) {
    prefs->setString(unlockKey(level + 1), "unlocked");
  }
}

}  // namespace zb
