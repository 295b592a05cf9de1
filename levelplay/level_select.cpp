/*
 * Holds what the level buttons share: unlock and star tables, picture choice, press test and the
 * way into a level. A button calls showState with its records, asks pressedThisFrame, and on a
 * press calls CargarNivel.
 */
#include "levelplay/level_select.h"

#include <vector>

#include "driving/sound/menu_click.h"
#include "platform/overlay/overlay.h"
#include "platform/prefs/prefs.h"
#include "platform/render/picture.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/scene.h"

namespace zb {

LevelSelectTables::LevelSelectTables() {
  levels.fill("locked");
  levels[0] = "unlocked";
  levelStars.fill("0");
}

LevelSelectTables& levelSelectTables(Program& p) { return p.global<LevelSelectTables>(); }

// The name is stored before the scene change because the loading scene reads it when it starts:
// "3" is kept as "level_3".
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

}  // namespace

// Level 4 unlocked with stars "2" gets "BotonLevel4" and "Stars_2"; a locked one gets "Stars_0"
// whatever its record says.
void showState(Component& c, int level, bool unlocked, const std::string& stars, OverlayImage* starImage) {
  if (auto* img = c.object().get<OverlayImage>())
    img->picture = picture(c, unlocked ? "BotonLevel" + std::to_string(level) : "BotonLevelCandado");
  if (starImage) starImage->picture = picture(c, unlocked ? "Stars_" + stars : "Stars_0");
}

// A press also plays the click, so callers test the lock first to keep locked buttons silent.
bool pressedThisFrame(Component& c) {
  auto* img = c.object().get<OverlayImage>();
  if (!img) return false;
  const InputState& in = c.rt().input();
  bool pressed = false;
  if (isPhone(c.rt().platform())) {
    for (const Touch& t : in.touches)
      if (t.phase == TouchPhase::Began && img->hitTest(t.position)) pressed = true;
  } else {
    pressed = in.mouseWentDown[0] && img->hitTest(in.mousePosition);
  }
  if (pressed) playMenuClick(c.program());
  return pressed;
}

}  // namespace zb
