#include "platform/overlay/overlay_pass.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

#include "platform/overlay/overlay.h"
#include "platform/render/graphics.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/screen_layer.h"

namespace zb {

namespace {

struct OverlayEntry {
  float depth;
  size_t order;
  OverlayDraw draw;
  Component* owner;
};

// The shown images and texts of `mine` (in scene order), sorted for drawing.
void gather(const std::vector<Component*>& mine, std::vector<OverlayEntry>& out) {
  size_t order = 0;
  for (Component* c : mine) {
    if (typeid(*c) == typeid(OverlayImage)) {
      auto* img = static_cast<OverlayImage*>(c);
      if (!img->drawn()) continue;
      OverlayDraw d;
      d.kind = OverlayDraw::Image;
      d.rect = img->drawnRect();
      d.color = img->tint;
      d.picture = img->picture;
      out.push_back({img->depth, order++, d, c});
    } else {
      auto* txt = static_cast<OverlayText*>(c);
      if (!txt->drawn()) continue;
      OverlayDraw d;
      d.kind = OverlayDraw::Text;
      d.text = txt->text;
      d.fontSize = txt->fontSize;
      d.position = txt->pixelPosition();
      d.color = txt->color;
      d.alignment = txt->alignment;
      out.push_back({txt->depth, order++, d, c});
    }
  }
  // Larger depth further back; equal depths keep scene order (later on top).
  std::stable_sort(out.begin(), out.end(), [](const OverlayEntry& a, const OverlayEntry& b) {
    return a.depth > b.depth;
  });
}

class OverlayPass : public FramePass {
 public:
  explicit OverlayPass(Runtime& rt) : rt_(rt) {}

  // The classes themselves: typeid compares across libraries, where the names' addresses may not.
  bool wants(const Component& c) const override {
    return typeid(c) == typeid(OverlayImage) || typeid(c) == typeid(OverlayText);
  }

  void run(const FrameDrawStep& step, const std::vector<Component*>& mine) override {
    Graphics* g = rt_.program().graphics;
    if (!g || !step.drawn) return;
    entries_.clear();
    gather(mine, entries_);
    draws_.clear();
    draws_.reserve(entries_.size());
    for (auto& e : entries_) draws_.push_back(std::move(e.draw));
    g->drawOverlay(draws_);
  }

  void dump(const std::vector<Component*>& mine, std::vector<OverlayDumpLine>& lines) override {
    Graphics* g = rt_.program().graphics;
    std::vector<OverlayEntry> entries;
    gather(mine, entries);
    for (auto& e : entries) {
      OverlayDumpLine l;
      l.path = e.owner->object().path();
      if (e.draw.kind == OverlayDraw::Image) {
        l.rect = e.draw.rect;
        l.what = e.draw.picture ? e.draw.picture->name : "-";
      } else {
        float tw = g ? g->textWidth(e.draw.text, e.draw.fontSize) : 0;
        float x = e.draw.position.x - (e.draw.alignment == 1 ? tw / 2 : e.draw.alignment == 2 ? tw : 0);
        l.rect = {x, e.draw.position.y - e.draw.fontSize * 0.5f, tw, static_cast<float>(e.draw.fontSize)};
        l.what = "\"" + e.draw.text + "\"";
      }
      lines.push_back(l);
    }
  }

 private:
  Runtime& rt_;
  std::vector<OverlayEntry> entries_;
  std::vector<OverlayDraw> draws_;
};

class ScreenLayerPass : public FramePass {
 public:
  explicit ScreenLayerPass(Runtime& rt) : rt_(rt) {}

  void run(const FrameDrawStep& step, const std::vector<Component*>&) override {
    Graphics* g = rt_.program().graphics;
    if (!g) return;
    if (step.drawn) {
      std::vector<ScreenLayerDraw> top;
      layerDraws(top);
      if (!top.empty()) {
        std::vector<OverlayDraw> topDraws;
        for (auto& d : top) topDraws.push_back(std::move(d.draw));
        g->drawOverlay(topDraws);
      }
    }
    g->endFrame();
  }

  void dump(const std::vector<Component*>&, std::vector<OverlayDumpLine>& lines) override {
    std::vector<ScreenLayerDraw> top;
    layerDraws(top);
    for (const ScreenLayerDraw& d : top)
      if (d.draw.kind == OverlayDraw::Image) lines.push_back({d.name, d.draw.rect, d.draw.picture ? d.draw.picture->name : "-"});
  }

 private:
  void layerDraws(std::vector<ScreenLayerDraw>& out) {
    std::vector<ScreenLayer*> layers = rt_.program().screenLayers;
    for (ScreenLayer* l : layers) {
      try {
        l->draw(rt_.width(), rt_.height(), out);
      } catch (const std::exception& e) {
        rt_.log(std::string("error in screen layer: ") + e.what());
      } catch (...) {
        rt_.log("error in screen layer");
      }
    }
  }

  Runtime& rt_;
};

}  // namespace

std::unique_ptr<FramePass> makeOverlayPass(Runtime& rt) { return std::make_unique<OverlayPass>(rt); }
std::unique_ptr<FramePass> makeScreenLayerPass(Runtime& rt) { return std::make_unique<ScreenLayerPass>(rt); }

}  // namespace zb
