// Introduction (tanitim): a sibling game's large picture that opens its store page.
// The promotion screen `tanitim`: a sibling game's large picture over the scene, whose touch area
// opens that game's store page, with a close button; the scene's other elements wait hidden.
#pragma once

#include "platform/core/math.h"
#include "platform/render/picture.h"
#include "platform/runtime/component.h"

namespace zb {

class OverlayImage;

// The promotion picture's and the touch area's rectangles for a W x H screen.
struct TanitimLayout {
  Rect tanitim, dokun;
};
TanitimLayout tanitimLayout(int W, int H);
// The close button (GUI pixels, origin top-left) beside a promotion picture of w x h.
Rect tanitimCloseButton(int W, int H, float w, float h);

class tanitim : public Component {
  ZB_COMPONENT(tanitim)
 public:
  OverlayImage* tanitimTexture = nullptr;  // the promotion picture
  OverlayImage* dokunTexture = nullptr;    // the touch area over it
  PictureRef btnTexture;                   // the close button's picture
  SceneObject* elemanlar = nullptr;        // the scene's other elements
  int goster = 1;                          // 1 while up, 2 once closed or used

  void describe(Fields& f) override;
  void start() override;
  // Only on the phones, while up and while the stored `grgr42` is 1.
  void frame() override;
  void gui(Gui& g) override;

 private:
  void close();
};

}  // namespace zb
