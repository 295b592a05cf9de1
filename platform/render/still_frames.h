// A still screen is drawn once, not sixty times a second: this stands between the frame passes
// and the renderer, holds a frame's drawings until its end, and hands them on only when they
// differ from the frame on screen (by FrameSignature). A frame with camera effects or drawing
// into images (a level in play) is handed on as it comes, every frame. The loop's timing,
// physics and input go on either way; a skipped frame is simply not presented.
#pragma once

#include <memory>

#include "platform/render/graphics.h"

namespace zb {

class StillFrames : public Graphics {
 public:
  // Draws through `renderer`, which must outlive this. Every `keepAlive` frames one is drawn
  // even when nothing changed, so a window whose content the system dropped heals within it.
  explicit StillFrames(Graphics* renderer, int keepAlive = 60);
  ~StillFrames() override;

  // Whether the frame just ended was drawn (and so is to be presented).
  bool frameDrawn() const;
  // The next frame is drawn whatever it shows (a screenshot, a new context).
  void drawNextFrame();

  void beginFrame(int width, int height) override;
  void renderScene(const RenderScene& scene, RenderImage* target) override;
  std::unique_ptr<RenderImage> createRenderImage(int width, int height, bool depth) override;
  std::unique_ptr<Material> createMaterial(const std::string& shader) override;
  bool supportsImageEffects() const override;
  void blit(RenderImage* src, RenderImage* dst, Material* material) override;
  RenderImage* screenImage() override;
  void discard(RenderImage* image) override;
  void setGlobalVector(const std::string& name, Vec4 value) override;
  void drawOverlay(const std::vector<OverlayDraw>& draws) override;
  void drawGui(const std::vector<GuiDraw>& draws) override;
  float textWidth(const std::string& text, int fontSize) override;
  void endFrame() override;
  bool frameProvisional() const override;
  bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
  void releaseGpuObjects(bool contextAlive) override;
  bool restoreGpuObjects(std::string* error) override;
  size_t releaseUnused() override;
  // Outside any frame and never shown: straight to the renderer.
  void rehearse(const RenderScene& scene, int width, int height) override;

 private:
  struct Held;
  std::unique_ptr<Held> held_;
};

}  // namespace zb
