// The level-select buttons and the loading scene's script.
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

// A level button of the level-select screen, refreshed from the records every frame.
class LoadLevelButton1 : public Component {
  ZB_COMPONENT(LoadLevelButton1)
 public:
  int levelToLoad = 1;
  bool nivelDesbloqueado = false;
  OverlayImage* levelStarss = nullptr;
  std::array<std::string, kSelectLevels> levelReached;
  std::array<std::string, kSelectLevels> star;

  LoadLevelButton1();
  void describe(Fields& f) override;
  void start() override { refresh(); }
  void frame() override;
  void refresh();
  std::string EstadoNivel(int level);
  std::string EstrellasNivel(int level);
};

// A single level button that reads its two records once, at start.
class LoadLevelButton : public Component {
  ZB_COMPONENT(LoadLevelButton)
 public:
  int levelToLoad = 1;
  std::string levelToLoad_name;
  std::string levelToLoad_star;
  SceneObject* banergizle = nullptr;
  OverlayImage* levelStars = nullptr;
  std::string levelReached = "unlocked";
  std::string star = "0";
  bool nivelDesbloqueado = false;

  void describe(Fields& f) override;
  void start() override;
  void frame() override;
};

// The level-select screen's page button: a press shows one page of level buttons and hides the
// other (levels 21 to 29 sit on the second page).
class PageButton : public Component {
  ZB_COMPONENT(PageButton)
 public:
  SceneObject* show = nullptr;
  SceneObject* hide = nullptr;
  void describe(Fields& f) override;
  void frame() override;
};

// Keeps one object shown exactly while another is: the truck's dashboard goes with the in-level
// controls, so it leaves the screen with them when the level ends. It sits on a third object that
// stays shown, since a hidden object runs no steps. The two are named by path from the scene's
// root and looked up as the scene runs, so a scene without a truck (or without controls) simply
// has nothing to follow.
class ShowWith : public Component {
  ZB_COMPONENT(ShowWith)
 public:
  std::string source;
  std::string target;
  void describe(Fields& f) override;
  void start() override { frame(); }
  void frame() override;
};

// The back key (the phone's, or Escape on the desktop) on a screen the player reached from
// another: the level select and free drive go back to `scene`, the home screen. Screens where the
// back key does nothing (a level run, the home and entry screens) simply have none, and the
// system never closes the game through it: the game leaves only by its exit button.
class BackKey : public Component {
  ZB_COMPONENT(BackKey)
 public:
  std::string scene = "anasayfa";
  SceneObject* banergizle = nullptr;  // switched on before leaving, as the screen's own home button does
  void describe(Fields& f) override;
  void frame() override;
};

// The loading scene: resets the interstitial counter and opens the chosen level.
class LoadLevel : public Component {
  ZB_COMPONENT(LoadLevel)
 public:
  void start() override;
};

}  // namespace zb
