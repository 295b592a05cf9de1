/*
 * Redraws the rendered picture through the effect's material in a single blit. The grading values
 * are copied into the material on each render, so a changed field shows the next time the effect
 * draws. Without graphics or a material the picture goes on unchanged.
 */
#include "driving/camera/ColorCorrectionEffect.h"

#include <algorithm>

namespace zb {

void ColorCorrectionEffect::describe(Fields& f) {
  ImageEffect::describe(f);
  f.field("brightness", brightness);
  f.field("contrast", contrast);
  f.field("gamma", gamma);
  f.field("saturation", saturation);
  f.field("tint", tint);
}

void ColorCorrectionEffect::afterRender(RenderImage& source, RenderImage& destination) {
  Graphics* g = graphics();
  Material* m = useMaterial();
  if (!g || !m) return passThrough(source, destination);
  m->setFloat("_Brightness", brightness);
  m->setFloat("_Contrast", contrast);
  // The floor keeps zero and negative values from the shader: a gamma of 0 goes in as 0.01.
  m->setFloat("_Gamma", std::max(gamma, 0.01f));
  // A curve of 1 leaves every value: the variant without it saves a pow() per pixel.
  if (gamma != 1) m->enableKeyword("COLORCORRECTION_GAMMA");
  else m->disableKeyword("COLORCORRECTION_GAMMA");
  m->setFloat("_Saturation", saturation);
  m->setVector("_Tint", {tint.r, tint.g, tint.b, tint.a});
  g->blit(&source, &destination, m);
}

}  // namespace zb
