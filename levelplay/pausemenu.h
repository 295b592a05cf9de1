// The pause button and the pause menu: game time stops until resume, restart or home.
// The pause button and the pause menu: game time stops until the player resumes, restarts or
// leaves for the home screen; the settings open over it and come back to it, still paused.
#pragma once

#include "platform/input/app_state.h"
#include "platform/runtime/component.h"

namespace zb {

class OverlayImage;

class pausemenu : public Component, public AppStateListener {
  ZB_COMPONENT(pausemenu)
 public:
  OverlayImage* guitexture_pause = nullptr;
  bool pausemi = false;
  // The level's controls, hidden while the menu is up: a tap on a menu button never also works a
  // pedal, the handbrake or a gear underneath.
  SceneObject* kontroller = nullptr;
  SceneObject* kamera = nullptr;  // the camera button, hidden the same way
  // The settings panel, shown by the menu's settings button; while it is up the menu steps aside.
  SceneObject* ayarlar = nullptr;

  void describe(Fields& f) override;
  void frame() override;
  void gui(Gui& g) override;
  // The app leaves the screen during a run: the menu opens as if the pause button was touched.
  void enteringBackground() override;

 private:
  void hideUnderMenu(bool hide);
  void resumeGame();
  bool hidControls_ = false, hidCamera_ = false, underMenu_ = false;
};

// Where the menu buttons stand on a W x H screen (GUI pixels, origin top-left): the three of the
// menu and, below them by the same rhythm, the settings.
struct PauseMenuLayout {
  Rect resume, restart, mainMenu, settings;
  int fontSize;
  Rect title;  // the menu's title, above the first button
};
PauseMenuLayout pauseMenuLayout(int W, int H);

}  // namespace zb
