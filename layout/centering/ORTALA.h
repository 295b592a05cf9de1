// Centre (ORTALA): keeps one image as a 310 by 50 bar centred near the top of the screen.
#pragma once

#include "platform/core/math.h"
#include "platform/runtime/component.h"

namespace zb {

class OverlayImage;

// The bar's rectangle: centred by the width `cw` it had before this pass, its top 20 pixels
// below the top of the screen.
Rect ortalaBarRect(int W, int H, float cw);

class ORTALA : public Component {
  ZB_COMPONENT(ORTALA)
 public:
  OverlayImage* texture = nullptr;  // the image it places, on any object
  void describe(Fields& f) override;
  void frame() override;
};

}  // namespace zb
