/*
 * Records what the camera effects do with graphics, so tests can inspect it afterwards. Each image
 * shares one live counter, so creation raises it, destruction lowers it, and a leaked buffer shows
 * as a difference.
 */
#include "tests/driving_camera/effect_graphics.h"

namespace zb::test {

namespace {

class CountedImage : public RenderImage {
 public:
  CountedImage(int w, int h, std::shared_ptr<int> live) : w_(w), h_(h), live_(std::move(live)) { ++*live_; }
  ~CountedImage() override { --*live_; }
  int width() const override { return w_; }
  int height() const override { return h_; }

 private:
  int w_, h_;
  std::shared_ptr<int> live_;
};

}  // namespace

std::unique_ptr<RenderImage> EffectGraphics::createRenderImage(int w, int h, bool) {
  ++imagesMade;
  return std::make_unique<CountedImage>(w, h, live_);
}

std::unique_ptr<Material> EffectGraphics::createMaterial(const std::string& shader) {
  if (missingShaders.count(shader)) return nullptr;
  return std::make_unique<Material>(shader);
}

void EffectGraphics::blit(RenderImage* src, RenderImage* dst, Material* material) {
  // Keywords and texture are copied now because effects reuse one material, so reading it later
  // would show newer values.
  blits.push_back({src, dst, material, material ? material->keywords : std::set<std::string>{},
                   material ? material->getTexture("_MainTex") : nullptr});
}

}  // namespace zb::test
