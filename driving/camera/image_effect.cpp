/*
 * Runs the life of an effect's material. start() builds it as a trial and switches the effect off
 * for good on failure; release() frees it together with the effect's own images, and useMaterial()
 * builds it again when next asked.
 */
#include "driving/camera/image_effect.h"

#include "platform/runtime/object.h"
#include "platform/runtime/program.h"
#include "platform/runtime/runtime.h"

namespace zb {

void ImageEffect::describe(Fields& f) { f.field("shader", shader); }

Graphics* ImageEffect::graphics() const { return program().graphics; }

void ImageEffect::switchOff(const std::string& why) {
  // Set first, so that from here on useMaterial() does not build the material again.
  unsupported_ = true;
  release();
  setEnabled(false);
  rt().log(std::string(typeName()) + " on " + object().path() + " switched off: " + why);
}

void ImageEffect::start() {
  Graphics* g = graphics();
  if (!g || !g->supportsImageEffects()) return switchOff("this device runs no image effects");
  if (shader.empty()) return switchOff("no shader set");
  // Building the material is the test of whether this device runs the shader.
  material_ = g->createMaterial(shader);
  if (!material_) return switchOff("shader '" + shader + "' does not run here");
}

Material* ImageEffect::useMaterial() {
  // A null material on a supported effect means it was released. A failed rebuild is not
  // remembered, so the next call tries again.
  if (!material_ && !unsupported_)
    if (Graphics* g = graphics()) material_ = g->createMaterial(shader);
  return material_.get();
}

void ImageEffect::release() {
  material_.reset();
  releaseImages();
}

void ImageEffect::passThrough(RenderImage& source, RenderImage& destination) {
  if (Graphics* g = graphics()) g->blit(&source, &destination, nullptr);
}

}  // namespace zb
