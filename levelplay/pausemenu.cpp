#include "levelplay/pausemenu.h"

#include "driving/sound/menu_click.h"

#include "levelplay/level_texts.h"
#include "platform/gui/gui.h"
#include "platform/overlay/overlay.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

void pausemenu::describe(Fields& f) {
  f.field("guitexture_pause", guitexture_pause);
  f.field("pausemi", pausemi);
  f.field("kontroller", kontroller);
  f.field("kamera", kamera);
  f.field("ayarlar", ayarlar);
}

void pausemenu::hideUnderMenu(bool hide) {
  // Only what the menu hid comes back: controls the level had already put away stay away.
  if (hide) {
    hidControls_ = kontroller && kontroller->shownSelf();
    hidCamera_ = kamera && kamera->shownSelf();
    if (hidControls_) kontroller->setShown(false);
    if (hidCamera_) kamera->setShown(false);
  } else {
    if (hidControls_) kontroller->setShown(true);
    if (hidCamera_) kamera->setShown(true);
    hidControls_ = hidCamera_ = false;
  }
  if (guitexture_pause) guitexture_pause->imageEnabled = !hide;
}

PauseMenuLayout pauseMenuLayout(int W, int H) {
  float X = static_cast<float>(W) / 3.4f;
  float BW = static_cast<float>(W) / 2.5f;
  int BH = H / 6;
  int R = H / 12;
  PauseMenuLayout l;
  l.resume = {X, static_cast<float>(BH), BW, static_cast<float>(BH)};
  l.restart = {X, static_cast<float>(R) * 4.2f, BW, static_cast<float>(BH)};
  l.mainMenu = {X, static_cast<float>(R) * 6.4f, BW, static_cast<float>(BH)};
  l.settings = {X, static_cast<float>(R) * 8.6f, BW, static_cast<float>(BH)};
  l.fontSize = static_cast<int>(static_cast<float>(W) / 800.0f * 25.0f);
  l.title = {X, static_cast<float>(BH) * 0.1f, BW, static_cast<float>(BH) * 0.8f};
  return l;
}

void pausemenu::frame() {
  if (!guitexture_pause) return;
  // A controller's Start (or the keyboard's Pause or P) pauses while the pause button is there,
  // and resumes from the menu itself.
  const InputState& in = rt().input();
  if (in.keyDown("Pause") || in.keyDown("P")) {
    if (!pausemi && guitexture_pause->drawn()) {
      pausemi = true;
      rt().setTimeScale(0);
      return;
    }
    if (pausemi && !(ayarlar && ayarlar->shownSelf())) {
      resumeGame();
      return;
    }
  }
  const auto& touches = rt().input().touches;
  for (size_t i = 0; i < touches.size(); ++i)
    if (touches[i].phase == TouchPhase::Began && guitexture_pause->hitTest(touches[i].position)) {
      pausemi = true;
      rt().setTimeScale(0);
    }
}

void pausemenu::resumeGame() {
  rt().setTimeScale(1);
  pausemi = false;
  underMenu_ = false;
  hideUnderMenu(false);
}

void pausemenu::enteringBackground() {
  // Only while the pause button is there to touch: after the level's end it is hidden and the
  // result screen needs no pause.
  if (!guitexture_pause || !guitexture_pause->drawn()) return;
  pausemi = true;
  rt().setTimeScale(0);
}

void pausemenu::gui(Gui& g) {
  // However the pause came (the button, the phone sending the game to the background).
  if (pausemi && !underMenu_) {
    underMenu_ = true;
    hideUnderMenu(true);
  }
  // The settings panel draws itself over the paused level; the menu is back once it is closed.
  if (pausemi && !(ayarlar && ayarlar->shownSelf())) {
    int W = rt().width(), H = rt().height();
    PauseMenuLayout l = pauseMenuLayout(W, H);
    g.skin().button.fontSize = l.fontSize;
    Rect all{0, 0, static_cast<float>(W), static_cast<float>(H)};
    for (const char* name : {"backdrop1", "backdrop2", "backdrop3"}) {
      g.name(name);
      g.box(all);
    }
    GuiStyle titleStyle{static_cast<int>(static_cast<float>(l.fontSize) * 1.4f), {1, 1, 1, 1}, 1};
    std::string title;
    pauseTitle(kLevelRunLanguage, &title);
    g.name("title");
    g.label(l.title, title, &titleStyle);
    Prefs* prefs = program().prefs;
    // All three are drawn every pass; the first pressed one acts.
    g.name("resume");
    bool resume = g.button(l.resume, "Resume Game");
    g.name("restart");
    bool restart = g.button(l.restart, "Restart Game");
    g.name("mainMenu");
    bool mainMenu = g.button(l.mainMenu, "Main Menu");
    bool settings = false;
    if (ayarlar) {
      g.name("settings");
      settings = g.button(l.settings, "Settings");
    }
    if (resume || restart || mainMenu || settings) playMenuClick(program());
    if (resume) {
      resumeGame();
    } else if (restart) {
      if (prefs) prefs->setInt("carxx", 2);
      rt().loadScene(rt().sceneName());
      rt().setTimeScale(1);
      pausemi = false;
    } else if (mainMenu) {
      if (prefs) prefs->setInt("carxx", 1);
      rt().loadScene("anasayfa");
      rt().setTimeScale(1);
      pausemi = false;
    } else if (settings) {
      ayarlar->setShown(true);
    }
  }
  g.backgroundColor = {0, 0, 0, 0};
}

}  // namespace zb
