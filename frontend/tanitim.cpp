#include "frontend/tanitim.h"

#include <algorithm>
#include <vector>

#include "ads/store_links.h"
#include "layout/layout_rule.h"
#include "platform/gui/gui.h"
#include "platform/overlay/overlay.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

TanitimLayout tanitimLayout(int W, int H) {
  TanitimLayout l;
  // Each value uses the ones set before it.
  Rect& t = l.tanitim;
  t.width = static_cast<float>(H) + fdiv(H, 2.4f);
  t.height = fdiv(H, 1.2f);
  t.x = (static_cast<float>(W) - t.width) * 0.5f;
  t.y = (static_cast<float>(H) - t.height) * 0.5f - 10.0f;
  // The touch area shares the picture's left and bottom edges.
  Rect& d = l.dokun;
  d.width = static_cast<float>(H) + fdiv(H, 3.8f);
  d.height = fdiv(H, 1.2f);
  d.x = (static_cast<float>(W) - t.width) * 0.5f;
  d.y = (static_cast<float>(H) - t.height) * 0.5f - 10.0f;
  // On a screen narrower than the picture (a 4:3 tablet) picture and touch area shrink together,
  // centred, so the picture and its close button stay on the screen.
  float room = static_cast<float>(W) * 0.94f;
  if (t.width > room) {
    float k = room / t.width;
    t.width *= k;
    t.height *= k;
    t.x = (static_cast<float>(W) - t.width) * 0.5f;
    t.y = (static_cast<float>(H) - t.height) * 0.5f - 10.0f;
    d = {t.x, t.y, d.width * k, d.height * k};
  }
  // It ends where the close button begins: a tap meant to close never opens the store page.
  Rect close = tanitimCloseButton(W, H, t.width, t.height);
  float closeBottom = static_cast<float>(H) - close.y - close.height;  // screen pixels, origin bottom-left
  if (closeBottom < d.y + d.height && d.x + d.width > close.x) d.width = std::max(0.0f, close.x - d.x);
  return l;
}

Rect tanitimCloseButton(int W, int H, float w, float h) {
  float side = static_cast<float>(W) * 0.125f;
  return {(static_cast<float>(W) + w) * 0.5f - fdiv(W, 10.0f), (static_cast<float>(H) - h) * 0.5f - 10.0f, side, side};
}

void tanitim::describe(Fields& f) {
  f.field("tanitimTexture", tanitimTexture);
  f.field("dokunTexture", dokunTexture);
  f.field("btnTexture", btnTexture);
  f.field("elemanlar", elemanlar);
  f.field("goster", goster);
}

void tanitim::start() {
  goster = 1;
  if (elemanlar) elemanlar->setShown(false);
  TanitimLayout l = tanitimLayout(rt().width(), rt().height());
  if (tanitimTexture) tanitimTexture->rect = l.tanitim;
  if (dokunTexture) dokunTexture->rect = l.dokun;
}

void tanitim::close() {
  if (tanitimTexture) tanitimTexture->imageEnabled = false;
  if (dokunTexture) dokunTexture->imageEnabled = false;
  if (elemanlar) elemanlar->setShown(true);
  goster = 2;
}

void tanitim::frame() {
  Prefs* prefs = program().prefs;
  int grgr42 = prefs ? prefs->getInt("grgr42", 1) : 1;
  if (grgr42 != 1 || goster != 1 || !isPhone(rt().platform()) || !dokunTexture) return;
  const std::vector<Touch> touches = rt().input().touches;
  for (const Touch& t : touches) {
    if (t.phase != TouchPhase::Began || !dokunTexture->hitTest(t.position)) continue;
    close();
    openStoreLink(*this, StoreLink::siblingPromotion);
  }
}

void tanitim::gui(Gui& g) {
  if (goster != 1) return;
  g.backgroundColor = {0, 0, 0, 0};
  float w = tanitimTexture ? tanitimTexture->rect.width : 0;
  float h = tanitimTexture ? tanitimTexture->rect.height : 0;
  if (g.button(tanitimCloseButton(rt().width(), rt().height(), w, h), btnTexture)) close();
}

}  // namespace zb
