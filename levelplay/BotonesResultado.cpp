#include "levelplay/BotonesResultado.h"

#include "levelplay/LevelManager.h"
#include "levelplay/progress.h"
#include "platform/overlay/overlay.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

void BotonesResultado::describe(Fields& f) {
  f.field("tipoBoton", tipoBoton, botonNames());
  f.field("reklamgosterr", reklamgosterr);
}

void BotonesResultado::start() {
  // Placed once, with the screen size of the moment it first shows.
  if (auto* img = object().get<OverlayImage>()) placeBoton(static_cast<int>(tipoBoton), rt().width(), rt().height(), img->rect);
}

void BotonesResultado::frame() {
  auto* img = object().get<OverlayImage>();
  if (!img) return;
  if (rt().platform() != PlatformId::WindowsEditor) {
    // A copy: an action may change the touch list's owner scene, never the list itself.
    std::vector<Touch> touches = rt().input().touches;
    for (const Touch& t : touches)
      if (t.phase == TouchPhase::Began && img->hitTest(t.position)) act(true);
  } else if (rt().input().mouseWentDown[0] && img->hitTest(rt().input().mousePosition)) {
    act(false);
  }
}

void BotonesResultado::act(bool countAds) {
  Prefs* prefs = program().prefs;
  LevelRunState& run = levelRunState(program());
  switch (tipoBoton) {
    case Boton::menu:
      if (reklamgosterr) reklamgosterr->setShown(true);
      if (countAds && prefs) prefs->setInt("carpmak", 1);
      rt().loadScene("main_menu");
      break;
    case Boton::repetir:
      if (reklamgosterr) reklamgosterr->setShown(true);
      run.gameEnded = false;
      if (countAds && prefs) prefs->setInt("carpmak", prefs->getInt("carpmak", 1) + 1);
      rt().loadScene(rt().sceneName());
      break;
    case Boton::siguiente:
      if (reklamgosterr) reklamgosterr->setShown(true);
      run.gameEnded = false;
      progressTables(program()).levelToLoad = "level_" + std::to_string(run.nextLevel);
      if (countAds && prefs) prefs->setInt("carpmak", 1);
      rt().loadScene("loading");
      break;
    default:
      break;
  }
}

}  // namespace zb
