/*
 * Makes the glow in four blits: bright pixels into a reduced image, a sideways blur into a second,
 * an upright blur back into the first, then source and glow together into the destination. Both
 * images are kept between renders until the size changes or the effect is released. One material
 * serves all the passes, so each pass sets its keyword and clears it before the next.
 */
#include "driving/camera/GlowEffect.h"

#include <algorithm>

namespace zb {

void GlowEffect::describe(Fields& f) {
  ImageEffect::describe(f);
  f.field("threshold", threshold);
  f.field("intensity", intensity);
  f.field("blurSize", blurSize);
  f.field("downsample", downsample);
  f.field("glowTint", glowTint);
}

void GlowEffect::afterRender(RenderImage& source, RenderImage& destination) {
  Graphics* g = graphics();
  Material* m = useMaterial();
  if (!g || !m) return passThrough(source, destination);
  const int scale = std::clamp(downsample, 1, 16);
  // At downsample 4 a 1920 x 1080 source gives 480 x 270; the floor of 1 keeps a very small source
  // from giving a zero size.
  const int w = std::max(1, source.width() / scale), h = std::max(1, source.height() / scale);
  if (!bright_ || bright_->width() != w || bright_->height() != h) {
    releaseImages();
    bright_ = g->createRenderImage(w, h, false);
    blurred_ = g->createRenderImage(w, h, false);
    // One image is no use without the other; with both dropped, the next render tries again.
    if (!bright_ || !blurred_) {
      releaseImages();
      return passThrough(source, destination);
    }
  }
  // The passes read only their source; a glow image left in the material would make the
  // renderer copy the target it also reads.
  m->setTexture("_GlowTex", nullptr);
  m->disableAllKeywords();

  m->enableKeyword("GLOW_BRIGHT");
  m->setFloat("_Threshold", std::clamp(threshold, 0.f, 1.f));
  g->blit(&source, bright_.get(), m);
  m->disableKeyword("GLOW_BRIGHT");

  m->enableKeyword("GLOW_BLUR");
  m->setVector("_BlurDirection", {blurSize, 0, 0, 0});
  g->blit(bright_.get(), blurred_.get(), m);
  m->setVector("_BlurDirection", {0, blurSize, 0, 0});
  g->blit(blurred_.get(), bright_.get(), m);
  m->disableKeyword("GLOW_BLUR");

  m->setTexture("_GlowTex", bright_.get());
  m->setFloat("_Intensity", std::max(intensity, 0.f));
  m->setVector("_GlowTint", {glowTint.r, glowTint.g, glowTint.b, glowTint.a});
  g->blit(&source, &destination, m);
  m->setTexture("_GlowTex", nullptr);
}

}  // namespace zb
