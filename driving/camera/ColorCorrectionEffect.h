// The camera's colour correction: brightness, contrast, a gamma curve, saturation and a tint.
#pragma once

#include "driving/camera/image_effect.h"

namespace zb {

class ColorCorrectionEffect : public ImageEffect {
  ZB_COMPONENT(ColorCorrectionEffect)
 public:
  float brightness = 0;   // added to every channel, -1..1
  float contrast = 1;     // around mid grey; 1 leaves it
  float gamma = 1;        // above 1 lifts the shadows, below 1 deepens them
  float saturation = 1;   // 0 grey, 1 as rendered, above 1 more vivid
  Color tint{1, 1, 1, 1}; // multiplied in last

  void describe(Fields& f) override;
  void afterRender(RenderImage& source, RenderImage& destination) override;
};

}  // namespace zb
