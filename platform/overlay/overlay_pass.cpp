/*
 * Turns the scene's overlay components and the program's screen layers into draws for the graphics
 * backend. One pass sorts the shown components by depth, copies each into a draw record and
 * submits the list. The other collects draws from the screen layers, submits them and then ends
 * the frame, so it has to run last. Both passes can also dump their content as lines of text,
 * using the same helpers as the drawing so that the two agree.
 */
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
  Component* owner;
};

// The shown images and texts of `mine` (in scene order), in drawing order: larger depth further
// back, equal depths in scene order (later on top).
void gather(const std::vector<Component*>& mine, std::vector<OverlayEntry>& out) {
  out.clear();
  size_t order = 0;
  for (Component* c : mine) {
    // The else branch casts without a check, so `mine` may hold only the two classes that
    // OverlayPass::wants() accepts. A third class let through there needs its own branch here and
    // in describe().
    if (typeid(*c) == typeid(OverlayImage)) {
      auto* img = static_cast<OverlayImage*>(c);
      if (img->drawn()) out.push_back({img->depth, order++, c});
    } else {
      auto* txt = static_cast<OverlayText*>(c);
      if (txt->drawn()) out.push_back({txt->depth, order++, c});
    }
  }
  // The order breaks ties, so a plain sort keeps scene order without a stable sort's buffer.
  std::sort(out.begin(), out.end(), [](const OverlayEntry& a, const OverlayEntry& b) {
    // Depths 1, 5, 1 in scene order come out as the second, the first, the third. No two entries
    // share an order, so the result is fully determined.
    return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
  });
}

// What an entry draws, written over `d` (whose text keeps its storage).
void describe(const OverlayEntry& e, OverlayDraw& d) {
  // The record may still hold last frame's draw of the other kind, so both branches set the same
  // fields, resetting those their kind does not use. A new field has to be set in both.
  if (typeid(*e.owner) == typeid(OverlayImage)) {
    auto* img = static_cast<OverlayImage*>(e.owner);
    d.kind = OverlayDraw::Image;
    d.rect = img->drawnRect();
    d.color = img->tint;
    d.picture = img->picture;
    d.text.clear();
    d.fontSize = OverlayDraw{}.fontSize;
    d.position = {};
    d.alignment = 0;
  } else {
    auto* txt = static_cast<OverlayText*>(e.owner);
    d.kind = OverlayDraw::Text;
    d.rect = {};
    d.picture.reset();
    d.text = txt->text;
    d.fontSize = txt->fontSize;
    d.position = txt->pixelPosition();
    d.color = txt->color;
    d.alignment = txt->alignment;
  }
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
    gather(mine, entries_);
    // Last frame's draws are written over: their texts keep their storage.
    draws_.resize(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) describe(entries_[i], draws_[i]);
    g->drawOverlay(draws_);
    // The list outlives the frame, so a picture reference left in it would still be held after the
    // scene has gone.
    for (OverlayDraw& d : draws_) d.picture.reset();  // pictures go with their scene
  }

  void dump(const std::vector<Component*>& mine, std::vector<OverlayDumpLine>& lines) override {
    Graphics* g = rt_.program().graphics;
    std::vector<OverlayEntry> entries;
    gather(mine, entries);
    for (auto& e : entries) {
      OverlayDumpLine l;
      l.path = e.owner->object().path();
      OverlayDraw d;
      describe(e, d);
      if (d.kind == OverlayDraw::Image) {
        l.rect = d.rect;
        l.what = d.picture ? d.picture->name : "-";
      } else {
        float tw = g ? g->textWidth(d.text, d.fontSize) : 0;
        // A text 100 pixels wide at x 400 starts at 350 when centred and at 300 when
        // right-aligned. Vertically the box is centred on the position: size 24 at y 240 spans 228
        // to 252. Without graphics the width counts as 0.
        float x = d.position.x - (d.alignment == 1 ? tw / 2 : d.alignment == 2 ? tw : 0);
        l.rect = {x, d.position.y - d.fontSize * 0.5f, tw, static_cast<float>(d.fontSize)};
        l.what = "\"" + d.text + "\"";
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
      // The lists are members so that their storage is reused; each is emptied before it is
      // filled, as layers only append.
      top_.clear();
      layerDraws(top_);
      if (!top_.empty()) {
        topDraws_.clear();
        for (auto& d : top_) topDraws_.push_back(std::move(d.draw));
        g->drawOverlay(topDraws_);
        topDraws_.clear();
      }
    }
    // Outside the `drawn` test on purpose: with graphics present, the frame is ended even when
    // this step draws nothing.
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
    // A copy, kept between frames: a layer may remove itself.
    layers_.assign(rt_.program().screenLayers.begin(), rt_.program().screenLayers.end());
    for (ScreenLayer* l : layers_) {
      // Caught per layer, so one that throws does not keep the later layers from drawing or the
      // frame from ending. Draws it had already appended stay in `out`.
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
  std::vector<ScreenLayer*> layers_;
  std::vector<ScreenLayerDraw> top_;
  std::vector<OverlayDraw> topDraws_;
};

}  // namespace

std::unique_ptr<FramePass> makeOverlayPass(Runtime& rt) { return std::make_unique<OverlayPass>(rt); }
std::unique_ptr<FramePass> makeScreenLayerPass(Runtime& rt) { return std::make_unique<ScreenLayerPass>(rt); }

}  // namespace zb
