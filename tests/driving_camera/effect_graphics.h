// Graphics for the camera-effect tests: keeps what the effects ask of it (images, blits, global
// vectors) and can play a device without image effects or without some shaders.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/render/graphics.h"

namespace zb::test {

class EffectGraphics : public Graphics {
 public:
  bool imageEffects = true;
  std::set<std::string> missingShaders;  // createMaterial gives null for these

  struct Blit {
    RenderImage* src;
    RenderImage* dst;
    const Material* material;
    std::set<std::string> keywords;  // the material's keywords at the time
    RenderImage* mainTex;            // the material's own "_MainTex", if any
  };
  std::vector<Blit> blits;
  std::map<std::string, Vec4> globals;
  int imagesMade = 0;
  int liveImages() const { return *live_; }

  void beginFrame(int, int) override {}
  // Where each 3D view went: the screen, or an image of this size.
  struct SceneDraw {
    bool toScreen;
    int width, height;
  };
  std::vector<SceneDraw> scenes;
  void renderScene(const RenderScene&, RenderImage* target) override {
    scenes.push_back({!target, target ? target->width() : 0, target ? target->height() : 0});
  }
  std::unique_ptr<RenderImage> createRenderImage(int w, int h, bool depth) override;
  std::unique_ptr<Material> createMaterial(const std::string& shader) override;
  bool supportsImageEffects() const override { return imageEffects; }
  void blit(RenderImage* src, RenderImage* dst, Material* material) override;
  void setGlobalVector(const std::string& name, Vec4 v) override { globals[name] = v; }
  void drawOverlay(const std::vector<OverlayDraw>&) override {}
  void drawGui(const std::vector<GuiDraw>&) override {}
  float textWidth(const std::string&, int) override { return 0; }
  void endFrame() override {}
  bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }

 private:
  std::shared_ptr<int> live_ = std::make_shared<int>(0);
};

}  // namespace zb::test
