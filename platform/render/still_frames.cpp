#include "platform/render/still_frames.h"

#include <cstdint>

#include "platform/render/frame_signature.h"

namespace zb {

// The frame being held: its drawings in order, until it ends or something cannot wait.
struct StillFrames::Held {
  Graphics* renderer;
  int keepAlive;
  int width = 0, height = 0;
  bool begun = false;      // beginFrame reached the renderer this frame
  bool passing = false;    // this frame goes straight through
  bool holding = false;    // a frame is being held
  bool moving = false;     // the frame draws into images (effects): it goes through as it comes
  bool hasScene = false;
  RenderScene scene;
  struct Step {
    bool gui;
    size_t index;
  };
  // Reused frame to frame (assignment keeps their storage); `overlayCount` / `guiCount` in use.
  std::vector<std::vector<OverlayDraw>> overlays;
  std::vector<std::vector<GuiDraw>> guis;
  size_t overlayCount = 0, guiCount = 0;
  std::vector<Step> order;
  FrameSignature signature;
  uint64_t shown = 0;  // the signature of the frame on screen
  bool anyShown = false;
  bool drawn = true;
  bool force = true;
  int sinceDrawn = 0;

  // Hands what is held to the renderer; the rest of the frame goes straight through.
  void release() {
    if (passing) return;
    passing = true;
    renderer->beginFrame(width, height);
    begun = true;
    if (hasScene) renderer->renderScene(scene, nullptr);
    for (const Step& s : order) {
      if (s.gui) renderer->drawGui(guis[s.index]);
      else renderer->drawOverlay(overlays[s.index]);
    }
  }
};

StillFrames::StillFrames(Graphics* renderer, int keepAlive) : held_(std::make_unique<Held>()) {
  held_->renderer = renderer;
  held_->keepAlive = keepAlive > 0 ? keepAlive : 60;
}

StillFrames::~StillFrames() = default;

bool StillFrames::frameDrawn() const { return held_->drawn; }
void StillFrames::drawNextFrame() { held_->force = true; }

void StillFrames::beginFrame(int width, int height) {
  Held& h = *held_;
  h.width = width;
  h.height = height;
  h.begun = h.passing = h.hasScene = h.moving = false;
  h.holding = true;
  h.overlayCount = h.guiCount = 0;
  h.order.clear();
  h.signature = FrameSignature();
  h.signature.add(width, height);
}

void StillFrames::renderScene(const RenderScene& scene, RenderImage* target) {
  Held& h = *held_;
  if (target || h.passing || h.hasScene) {
    // Drawing into an image (camera effects) is a frame in motion: no holding it.
    h.moving = true;
    h.release();
    h.renderer->renderScene(scene, target);
    return;
  }
  h.scene = scene;
  h.hasScene = true;
  h.signature.add(scene);
}

std::unique_ptr<RenderImage> StillFrames::createRenderImage(int width, int height, bool depth) {
  return held_->renderer->createRenderImage(width, height, depth);
}

std::unique_ptr<Material> StillFrames::createMaterial(const std::string& shader) {
  return held_->renderer->createMaterial(shader);
}

bool StillFrames::supportsImageEffects() const { return held_->renderer->supportsImageEffects(); }

void StillFrames::blit(RenderImage* src, RenderImage* dst, Material* material) {
  if (held_->holding) {
    held_->moving = true;
    held_->release();
  }
  held_->renderer->blit(src, dst, material);
}

RenderImage* StillFrames::screenImage() {
  // An effect is about to draw into the screen: the frame goes through, its own size.
  if (held_->holding) {
    held_->moving = true;
    held_->release();
  }
  return held_->renderer->screenImage();
}

void StillFrames::rehearse(const RenderScene& scene, int width, int height) {
  held_->renderer->rehearse(scene, width, height);
}

void StillFrames::discard(RenderImage* image) { held_->renderer->discard(image); }

void StillFrames::setGlobalVector(const std::string& name, Vec4 value) {
  held_->renderer->setGlobalVector(name, value);
}

void StillFrames::drawOverlay(const std::vector<OverlayDraw>& draws) {
  Held& h = *held_;
  if (h.passing || !h.holding) {
    h.renderer->drawOverlay(draws);
    return;
  }
  if (h.overlayCount == h.overlays.size()) h.overlays.emplace_back();
  h.overlays[h.overlayCount] = draws;
  h.order.push_back({false, h.overlayCount++});
  h.signature.add(draws);
}

void StillFrames::drawGui(const std::vector<GuiDraw>& draws) {
  Held& h = *held_;
  if (h.passing || !h.holding) {
    h.renderer->drawGui(draws);
    return;
  }
  if (h.guiCount == h.guis.size()) h.guis.emplace_back();
  h.guis[h.guiCount] = draws;
  h.order.push_back({true, h.guiCount++});
  h.signature.add(draws);
}

float StillFrames::textWidth(const std::string& text, int fontSize) { return held_->renderer->textWidth(text, fontSize); }

void StillFrames::endFrame() {
  Held& h = *held_;
  const uint64_t sig = h.signature.value();
  const bool same = !h.moving && h.anyShown && sig == h.shown && !h.force && h.sinceDrawn + 1 < h.keepAlive;
  if (same) {
    ++h.sinceDrawn;
    h.drawn = false;
  } else {
    h.release();
    h.renderer->endFrame();
    h.drawn = true;
    // A picture not yet as it will be shows in full on a frame of its own, not a second later.
    h.force = h.renderer->frameProvisional();
    h.sinceDrawn = 0;
    // A frame in motion is not fully in its signature: the next still frame is drawn again.
    h.anyShown = !h.moving;
    h.shown = sig;
  }
  h.holding = false;
}

bool StillFrames::frameProvisional() const { return held_->renderer->frameProvisional(); }

bool StillFrames::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  return held_->renderer->readPixels(rgba, width, height);
}

void StillFrames::releaseGpuObjects(bool contextAlive) {
  held_->force = true;
  held_->renderer->releaseGpuObjects(contextAlive);
}

bool StillFrames::restoreGpuObjects(std::string* error) {
  held_->force = true;
  return held_->renderer->restoreGpuObjects(error);
}

size_t StillFrames::releaseUnused() { return held_->renderer->releaseUnused(); }

}  // namespace zb
