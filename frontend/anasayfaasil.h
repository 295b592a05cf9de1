// The original home page (ana sayfa asil): the older button home screen with a pulsing icon.
// The older button home screen `anasayfaasil`: play, a sibling game, the publisher search and
// exit as text buttons, and our game's pulsing icon, which opens our store page.
#pragma once

#include "frontend/button_home.anasayfa.h"
#include "platform/render/picture.h"
#include "platform/runtime/component.h"

namespace zb {

// Its four buttons: x W/1.55, width H/1.9, height H/8, y H/5, H/2.6, H/1.77 and H/1.35.
HomeButtonsLayout olderHomeButtonsLayout(int W, int H);

class anasayfaasil : public Component {
  ZB_COMPONENT(anasayfaasil)
 public:
  PictureRef iconn;
  float genislik = 0;  // the icon's size in pixels
  bool durum = false;  // growing
  int say = 0;         // pulse step

  void describe(Fields& f) override;
  void start() override;
  void frame() override { pulse(); }
  void gui(Gui& g) override;
  // One frame of the icon's pulse: 35 steps of 0.4 px up, a rest, 35 down, a rest.
  void pulse();
};

}  // namespace zb
