#include "levelplay/level_select.h"

#include <vector>

#include "platform/overlay/overlay.h"
#include "platform/prefs/prefs.h"
#include "platform/render/picture.h"
#include "platform/runtime/object.h"
#include "platform/runtime/scene.h"
#include "platform/runtime/runtime.h"

namespace zb {

LevelSelectTables::LevelSelectTables() {
  levels.fill("locked");
  levels[0] = "unlocked";
  levelStars.fill("0");
}

LevelSelectTables& levelSelectTables(Program& p) { return p.global<LevelSelectTables>(); }

void CargarNivel(Component& from, const std::string& levelToLoad) {
  progressTables(from.program()).levelToLoad = "level_" + levelToLoad;
  from.rt().loadScene("loading");
}

OverlayImage* findStarImage(SceneObject& button) {
  std::vector<OverlayImage*> images;
  button.getAllInChildren<OverlayImage>(images);
  return images.size() >= 2 ? images[1] : nullptr;
}

namespace {

PictureRef picture(Component& c, const std::string& name) {
  PictureStore* pics = c.program().pictures;
  return pics ? pics->find(name) : nullptr;
}

// Pictures of a level button and its star strip for the unlock state and star text.
void showState(Component& c, int level, bool unlocked, const std::string& stars, OverlayImage* starImage) {
  if (auto* img = c.object().get<OverlayImage>())
    img->picture = picture(c, unlocked ? "BotonLevel" + std::to_string(level) : "BotonLevelCandado");
  if (starImage) starImage->picture = picture(c, unlocked ? "Stars_" + stars : "Stars_0");
}

// Whether this frame presses the button: a touch beginning on it on a phone, the left mouse
// button going down on it anywhere else.
bool pressedThisFrame(Component& c) {
  auto* img = c.object().get<OverlayImage>();
  if (!img) return false;
  const InputState& in = c.rt().input();
  if (isPhone(c.rt().platform())) {
    for (const Touch& t : in.touches)
      if (t.phase == TouchPhase::Began && img->hitTest(t.position)) return true;
    return false;
  }
  return in.mouseWentDown[0] && img->hitTest(in.mousePosition);
}

}  // namespace

LoadLevelButton1::LoadLevelButton1() {
  levelReached.fill("locked");
  levelReached[0] = "unlocked";
  star.fill("0");
}

void LoadLevelButton1::describe(Fields& f) {
  f.field("levelToLoad", levelToLoad);
  f.field("nivelDesbloqueado", nivelDesbloqueado);
}

std::string LoadLevelButton1::EstadoNivel(int level) {
  if (level < 1 || level > kSelectLevels) return "locked";
  return levelSelectTables(program()).levels[level - 1];
}

std::string LoadLevelButton1::EstrellasNivel(int level) {
  if (level < 1 || level > kSelectLevels) return "0";
  return levelSelectTables(program()).levelStars[level - 1];
}

void LoadLevelButton1::refresh() {
  LevelSelectTables& t = levelSelectTables(program());
  t.totalLevels = static_cast<int>(t.levels.size());
  levelReached[0] = "unlocked";
  if (Prefs* prefs = program().prefs) {
    for (int n = 2; n <= kSelectLevels; ++n) levelReached[n - 1] = prefs->getString(unlockKey(n), "locked");
    for (int n = 1; n <= kSelectLevels; ++n) star[n - 1] = prefs->getString(starKey(n), "0");
  }
  t.levels = levelReached;
  t.levelStars = star;
  nivelDesbloqueado = isUnlockedText(EstadoNivel(levelToLoad));
  levelStarss = findStarImage(object());
  showState(*this, levelToLoad, nivelDesbloqueado, EstrellasNivel(levelToLoad), levelStarss);
}

void LoadLevelButton1::frame() {
  refresh();
  if (nivelDesbloqueado && pressedThisFrame(*this)) CargarNivel(*this, std::to_string(levelToLoad));
}

void LoadLevelButton::describe(Fields& f) {
  f.field("levelToLoad", levelToLoad);
  f.field("levelToLoad_name", levelToLoad_name);
  f.field("levelToLoad_star", levelToLoad_star);
  f.field("banergizle", banergizle);
}

void LoadLevelButton::start() {
  Prefs* prefs = program().prefs;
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

void PageButton::describe(Fields& f) {
  f.field("show", show);
  f.field("hide", hide);
}

void PageButton::frame() {
  if (!pressedThisFrame(*this)) return;
  if (hide) hide->setShown(false);
  if (show) show->setShown(true);
}

void BackKey::describe(Fields& f) {
  f.field("scene", scene);
  f.field("banergizle", banergizle);
}

void BackKey::frame() {
  if (!rt().input().backPressed() || scene.empty()) return;
  if (banergizle) banergizle->setShown(true);
  // Free drive may be paused: the time scale would otherwise stay 0 on the next screen.
  rt().setTimeScale(1);
  rt().loadScene(scene);
}

void ShowWith::describe(Fields& f) {
  f.field("source", source);
  f.field("target", target);
}

void ShowWith::frame() {
  Scene* scene = object().scene();
  SceneObject* from = scene ? scene->find(source) : nullptr;
  SceneObject* to = scene ? scene->find(target) : nullptr;
  if (from && to && to->shownSelf() != from->shown()) to->setShown(from->shown());
}

void LoadLevel::start() {
  if (Prefs* prefs = program().prefs) prefs->setInt("carpmak", 1);
  rt().loadScene(progressTables(program()).levelToLoad);
}

}  // namespace zb
