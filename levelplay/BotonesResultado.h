// Result buttons (botones resultado): in-level images placed by role; menu, retry, next.
// An in-level overlay image placed by its role when it first shows; the result buttons among them
// lead to the level select, a retry or the next level.
#pragma once

#include "layout/boton_layout.h"
#include "platform/runtime/component.h"

namespace zb {

class OverlayImage;
class Runtime;

class BotonesResultado : public Component {
  ZB_COMPONENT(BotonesResultado)
 public:
  Boton tipoBoton = Boton::menu;
  SceneObject* reklamgosterr = nullptr;  // the interstitial show object, shown on every press

  void describe(Fields& f) override;
  void start() override;
  void frame() override;
  // Places the image for the current screen: the controls clear of one another, the result panel's
  // parts clear of one another (hudLayout, resultLayout), the clock by its rule.
  void place();
  // Runs the role's action; `countAds` false in the desktop development environment.
  void act(bool countAds);

 private:
  int placedW_ = -1, placedH_ = -1;
};

// How many times an in-level button is pressed this frame: each touch that begins on its image,
// or, in the desktop development environment (no touches), the left mouse button going down on it.
int pressesOn(Runtime& rt, const OverlayImage& img);

// The rectangle of `role` on a W x H screen as the level shows it (bottom-left anchor).
Rect levelRect(Boton role, int W, int H);

}  // namespace zb
