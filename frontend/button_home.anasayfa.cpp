/*
 * Draws the four-button home screen and acts on its presses within the same GUI pass. The labels
 * are plain strings filled from the language tables by setLanguage, and the layout is worked out
 * afresh from the screen size in each pass.
 */
#include "frontend/button_home.anasayfa.h"

#include "ads/store_links.h"
#include "frontend/ayarlarbuton.h"
#include "frontend/languages.h"
#include "frontend/screen_input.h"
#include "layout/layout_rule.h"
#include "platform/gui/gui.h"
#include "platform/runtime/runtime.h"

namespace zb {

HomeButtonsLayout homeButtonsLayout(int W, int H) {
  HomeButtonsLayout l;
  float x = fdiv(W, 1.6f), w = fdiv(H, 1.9f), h = static_cast<float>(H) * 0.125f;
  const float ys[4] = {fdiv(H, 5.0f), fdiv(H, 2.6f), fdiv(H, 1.77f), fdiv(H, 1.35f)};
  for (int i = 0; i < 4; ++i) l.buttons[i] = {x, ys[i], w, h};
  // A width of 1000 gives 1.25 x 25 = 31.25, cut to 31.
  l.fontSize = static_cast<int>(fdiv(W, 800.0f) * 25.0f);
  return l;
}

namespace button_home {

anasayfa::anasayfa() { setLanguage(); }

void anasayfa::describe(Fields& f) {
  f.field("oyna", oyna);
  f.field("dil", dil);
  f.field("more", more);
  f.field("cikis", cikis);
  f.field("hangidil", hangidil);
}

void anasayfa::setLanguage() {
  hangidil = kEnglish;
  pickText(hangidil, kOynaText, &oyna);
  pickText(hangidil, kDilText, &dil);
  pickText(hangidil, kMoreText, &more);
  pickText(hangidil, kCikisText, &cikis);
}

// Sets the code and labels once more, over whatever the described fields hold by then.
void anasayfa::start() { setLanguage(); }

void anasayfa::gui(Gui& g) {
  HomeButtonsLayout l = homeButtonsLayout(rt().width(), rt().height());
  g.skin().button.fontSize = l.fontSize;
  g.backgroundColor = {0, 0, 0, 1};
  if (g.button(l.buttons[0], oyna)) {
    // The button has already been drawn with its old label, so the loading text can appear only in
    // a later pass, if one comes before the scene changes.
    pickText(hangidil, kLoadingText, &oyna);
    rt().loadScene("main_menu");
  }
  if (g.button(l.buttons[1], dil)) openStoreLink(*this, StoreLink::ownGame);
  if (g.button(l.buttons[2], more)) openStoreLink(*this, StoreLink::secondDeveloperPage);
  if (g.button(l.buttons[3], cikis)) quitGame(*this);
  // The gear has to follow this line, or it would get the black background of the text buttons.
  g.backgroundColor = {0, 0, 0, 0};
  homeGearButton(*this, g, homeGearRect(l.buttons[3], rt().height()));
}

}  // namespace button_home
}  // namespace zb
