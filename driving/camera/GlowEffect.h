// The camera's glow: bright parts of the picture bleed light around them (lamps, goal zones).
#pragma once

#include <memory>

#include "driving/camera/image_effect.h"

namespace zb {

class GlowEffect : public ImageEffect {
  ZB_COMPONENT(GlowEffect)
 public:
  float threshold = 0.75f;    // brightness (0..1, brightest channel) above which a pixel glows
  float intensity = 0.7f;     // how much of the glow is added back
  float blurSize = 1.0f;      // blur reach, in texels of the reduced image
  int downsample = 4;         // the glow is worked out at 1/downsample of the picture's size
  Color glowTint{1, 1, 1, 1};

  void describe(Fields& f) override;
  void afterRender(RenderImage& source, RenderImage& destination) override;

 protected:
  void releaseImages() override {
    bright_.reset();
    blurred_.reset();
  }

 private:
  std::unique_ptr<RenderImage> bright_, blurred_;
};

}  // namespace zb
