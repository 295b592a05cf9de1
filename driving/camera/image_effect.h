// The base of the camera's image effects: owns the effect's material, built from a shader named
// in the scene, and switches the effect off where the device cannot run it.
#pragma once

#include <memory>
#include <string>

#include "platform/render/graphics.h"
#include "platform/runtime/component.h"

namespace zb {

class ImageEffect : public Component {
 public:
  std::string shader;  // a file in assets/shaders, without ".frag"

  void describe(Fields& f) override;
  // Switches the effect off for good where image effects or the shader cannot run.
  void start() override;
  void disabled() override { release(); }
  // An effect that found itself unable to run draws nothing, even when switched on again.
  bool hasAfterRender() const override { return !unsupported_; }

  bool supported() const { return !unsupported_; }
  // Frees the material and the effect's images; the next render makes them again. Safe to
  // call more than once.
  void release();
  const Material* material() const { return material_.get(); }

 protected:
  // The material, built on first use; null when the shader cannot be built.
  Material* useMaterial();
  Graphics* graphics() const;
  // The effect's own images, freed with the material.
  virtual void releaseImages() {}
  // The picture goes on unchanged, for an effect without its material.
  void passThrough(RenderImage& source, RenderImage& destination);

 private:
  void switchOff(const std::string& why);
  std::unique_ptr<Material> material_;
  bool unsupported_ = false;
};

}  // namespace zb
