/*
 * Lays out and draws the older home screen in one GUI pass, while the frame step moves the icon's
 * size between its two ends. The start size comes from the screen width, and the pass draws the
 * icon at whatever size the pulse has reached.
 */
#include "frontend/anasayfaasil.h"

#include "ads/store_links.h"
#include "frontend/ayarlarbuton.h"
#include "frontend/screen_input.h"
#include "layout/layout_rule.h"
#include "platform/gui/gui.h"
#include "platform/runtime/runtime.h"

namespace zb {

HomeButtonsLayout olderHomeButtonsLayout(int W, int H) {
  HomeButtonsLayout l;
  // H / 8 and, below, H / 5 divide as integers: a height of 1084 gives 135, not 135.5.
  float x = fdiv(W, 1.55f), w = fdiv(H, 1.9f), h = static_cast<float>(H / 8);
  const float ys[4] = {static_cast<float>(H / 5), fdiv(H, 2.6f), fdiv(H, 1.77f), fdiv(H, 1.35f)};
  for (int i = 0; i < 4; ++i) l.buttons[i] = {x, ys[i], w, h};
  l.fontSize = static_cast<int>(fdiv(W, 800.0f) * 25.0f);
  return l;
}

void anasayfaasil::describe(Fields& f) {
  f.field("iconn", iconn);
  f.field("genislik", genislik);
  f.field("durum", durum);
  f.field("say", say);
}

void anasayfaasil::start() {
  durum = true;
  genislik = fdiv(rt().width(), 6.5f);
}

void anasayfaasil::pulse() {
  if (durum) {
    // At either end a frame goes on turning round without a size change. A full pulse is therefore
    // 35 + 1 + 35 + 1 = 72 frames, and the icon grows by 14 px at most.
    if (say == 35) {
      durum = false;
    } else {
      say += 1;
      genislik += 0.4f;
    }
  } else {
    if (say == 0) {
      durum = true;
    } else {
      say -= 1;
      genislik -= 0.4f;
    }
  }
}

void anasayfaasil::gui(Gui& g) {
  HomeButtonsLayout l = olderHomeButtonsLayout(rt().width(), rt().height());
  g.skin().button.fontSize = l.fontSize;
  g.backgroundColor = {0, 0, 0, 1};
  if (g.button(l.buttons[0], "PLAY")) rt().loadScene("main_menu");
  if (g.button(l.buttons[1], "PELORIX")) openStoreLink(*this, StoreLink::siblingPelorix);
  if (g.button(l.buttons[2], "MORE")) openStoreLink(*this, StoreLink::publisherSearch);
  if (g.button(l.buttons[3], "EXIT")) quitGame(*this);
  // The gear and the icon come after this line so that they get the clear background, not the
  // black one of the text buttons.
  g.backgroundColor = {0, 0, 0, 0};
  homeGearButton(*this, g, homeGearRect(l.buttons[3], rt().height()));
  if (g.button(Rect{10, 10, genislik, genislik}, iconn)) openStoreLink(*this, StoreLink::ownGame);
}

}  // namespace zb
