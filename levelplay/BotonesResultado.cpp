/*
 * Places an in-level image by its role and answers presses on it. start and any change of screen
 * size lead to place, which takes the rectangle from levelRect; each frame then counts the presses
 * on that rectangle and runs act once for each. act updates the stored count and the shared run
 * state before it asks for the next scene.
 */
#include "levelplay/BotonesResultado.h"

#include <limits>

#include "driving/sound/menu_click.h"
#include "layout/hud_layout.h"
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

Rect levelRect(Boton role, int W, int H) {
  switch (role) {
    case Boton::gaz: return hudLayout(W, H).gas;
    case Boton::fren: return hudLayout(W, H).brake;
    case Boton::vites: return hudLayout(W, H).gear;
    case Boton::pause: return hudLayout(W, H).pause;
    // These two roles share one rectangle, the camera slot of the layout.
    case Boton::cameraa:
    case Boton::cikis: return hudLayout(W, H).camera;
    case Boton::elfreni: return hudLayout(W, H).handbrake;
    case Boton::kutu: return resultLayout(W, H).box;
    case Boton::yildiz: return resultLayout(W, H).stars;
    case Boton::menu: return resultLayout(W, H).menu;
    case Boton::repetir: return resultLayout(W, H).retry;
    case Boton::siguiente: return resultLayout(W, H).next;
    default: break;
  }
  // Other roles take their own rule, starting from a default rectangle; the result of placeBoton
  // is ignored, so a role without a rule yields whatever that call leaves in r.
  Rect r;
  placeBoton(static_cast<int>(role), W, H, r);
  return r;
}

void BotonesResultado::place() {
  auto* img = object().get<OverlayImage>();
  if (!img) return;
  int W = rt().width(), H = rt().height();
  // Recorded before the role check, so an image with an unknown role is not tried again each
  // frame, only after the size changes.
  placedW_ = W;
  placedH_ = H;
  int role = static_cast<int>(tipoBoton);
  if (role < 0 || role > static_cast<int>(Boton::cikis)) return;  // an unknown role keeps its authored place
  img->rect = levelRect(tipoBoton, W, H);
}

void BotonesResultado::start() { place(); }

void BotonesResultado::frame() {
  auto* img = object().get<OverlayImage>();
  if (!img) return;
  // A resized or turned screen re-places the image before it answers a touch.
  if (rt().width() != placedW_ || rt().height() != placedH_) place();
  bool countAds = rt().platform() != PlatformId::WindowsEditor;
  // Two touches that begin on the image in one frame act twice: a retry count of 1 becomes 3.
  for (int n = pressesOn(rt(), *img); n > 0; --n) act(countAds);
}

int pressesOn(Runtime& rt, const OverlayImage& img) {
  if (rt.platform() == PlatformId::WindowsEditor)
    return rt.input().mouseWentDown[0] && img.hitTest(rt.input().mousePosition) ? 1 : 0;
  int n = 0;
  // Only the Began phase counts, so a finger held down or slid onto the image does not press it
  // again.
  for (const Touch& t : rt.input().touches)
    if (t.phase == TouchPhase::Began && img.hitTest(t.position)) ++n;
  return n;
}

void BotonesResultado::act(bool countAds) {
  // Other roles also reach act when pressed, but they stay silent and fall through to the default
  // case.
  if (tipoBoton == Boton::menu || tipoBoton == Boton::repetir || tipoBoton == Boton::siguiente) playMenuClick(program());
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
      // Barrier reads this same flag and starts no move while it is set, so it is cleared before
      // the level loads again.
      run.gameEnded = false;
      if (countAds && prefs) {
        // The count comes from the store, which anything may have written: the highest stays.
        int count = prefs->getInt("carpmak", 1);
        // A missing record reads as 1, so the first retry stores 2; at the largest int, adding one
        // would overflow, which is undefined for a signed value.
        prefs->setInt("carpmak", count < std::numeric_limits<int>::max() ? count + 1 : count);
      }
      rt().loadScene(rt().sceneName());
      break;
    case Boton::siguiente:
      if (reklamgosterr) reklamgosterr->setShown(true);
      run.gameEnded = false;
      // With nextLevel 8 this stores "level_8", written before the loading scene is requested.
      progressTables(program()).levelToLoad = "level_" + std::to_string(run.nextLevel);
      if (countAds && prefs) prefs->setInt("carpmak", 1);
      rt().loadScene("loading");
      break;
    default:
      break;
  }
}

}  // namespace zb
