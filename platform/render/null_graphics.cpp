/*
 * A Graphics that draws nothing, for runs without a display. Frame and drawing calls return at
 * once, while createRenderImage and createMaterial hand back real objects, so calling code follows
 * the same path as on a device. The constructor that numbers each new DynamicMesh is here too.
 */
#include "platform/render/graphics.h"

#include <atomic>

namespace zb {

DynamicMesh::DynamicMesh()
    : id([] {
        // Ids start at 1. Relaxed order is enough: the atomic add alone keeps two threads from
        // getting the same id, and no other data is published through it.
        static std::atomic<uint64_t> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
      }()) {}

namespace {

class NullImage : public RenderImage {
 public:
  NullImage(int w, int h) : w_(w), h_(h) {}
  int width() const override { return w_; }
  int height() const override { return h_; }

 private:
  int w_, h_;
};

class NullGraphics : public Graphics {
 public:
  void beginFrame(int, int) override {}
  void renderScene(const RenderScene&, RenderImage*) override {}
  std::unique_ptr<RenderImage> createRenderImage(int w, int h, bool) override {
    return std::make_unique<NullImage>(w, h);
  }
  std::unique_ptr<Material> createMaterial(const std::string& shader) override {
    return std::make_unique<Material>(shader);
  }
  // Effects run their logic headless as on a device; only the pixels are missing.
  bool supportsImageEffects() const override { return true; }
  void blit(RenderImage*, RenderImage*, Material*) override {}
  void setGlobalVector(const std::string& name, Vec4 v) override { globals_[name] = v; }
  void drawOverlay(const std::vector<OverlayDraw>&) override {}
  void drawGui(const std::vector<GuiDraw>&) override {}
  // A rough width, so layout that measures text behaves sensibly headless.
  float textWidth(const std::string& text, int fontSize) override {
    size_t glyphs = 0;
    // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a two-byte letter
    // counts once. Ten characters at size 20 give 10 * 20 * 0.55 = 110.
    for (unsigned char c : text)
      if ((c & 0xC0) != 0x80) ++glyphs;
    return static_cast<float>(glyphs) * static_cast<float>(fontSize) * 0.55f;
  }
  void endFrame() override {}
  bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }

 private:
  std::map<std::string, Vec4> globals_;
};

}  // namespace

std::unique_ptr<Graphics> makeNullGraphics() { return std::make_unique<NullGraphics>(); }

}  // namespace zb
