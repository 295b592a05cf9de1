// What the level-select buttons share: the program-wide tables, the hand-over to the loading
// scene, a button's pictures and its press.
#pragma once

#include <array>
#include <string>

#include "levelplay/progress.h"
#include "platform/runtime/component.h"

namespace zb {

class OverlayImage;

// Program-wide tables of the level-select buttons: one set for every button.
struct LevelSelectTables {
  std::array<std::string, kSelectLevels> levels;
  std::array<std::string, kSelectLevels> levelStars;
  int totalLevels = 0;
  LevelSelectTables();
};
LevelSelectTables& levelSelectTables(Program& p);

// Hands a level's scene name to the progress holder and opens the loading scene.
void CargarNivel(Component& from, const std::string& levelToLoad);

// The star image of a level button: the second overlay image of the button and its descendants.
OverlayImage* findStarImage(SceneObject& button);

// Pictures of a level button and its star strip for the unlock state and star text.
void showState(Component& c, int level, bool unlocked, const std::string& stars, OverlayImage* starImage);

// Whether this frame presses the button: a touch beginning on it on a phone, the left mouse
// button going down on it anywhere else.
bool pressedThisFrame(Component& c);

}  // namespace zb
