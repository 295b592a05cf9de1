#include "platform/render/render_pass.h"

#include <typeinfo>

#include "platform/render/graphics.h"
#include "platform/render/picture.h"
#include "platform/render/render_components.h"
#include "platform/render/view_scale.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

namespace {

class RenderPass : public FramePass {
 public:
  explicit RenderPass(Runtime& rt) : rt_(rt) {}

  // The classes themselves: typeid compares across libraries, where the names' addresses may not.
  bool wants(const Component& c) const override {
    const std::type_info& t = typeid(c);
    return t == typeid(MeshRenderer) || t == typeid(DynamicMeshRenderer) || t == typeid(TextMesh) || t == typeid(Light) || t == typeid(Camera);
  }

  void run(const FrameDrawStep& step, const std::vector<Component*>& mine) override {
    Graphics* g = rt_.program().graphics;
    if (!g) return;
    // Before the scene's first frame is drawn, what the old scene and the new one's start let go
    // (the old scene's pictures, panels put away) goes back to the system: that frame makes the
    // most (images, programs, textures) and would otherwise come on top of it.
    if (step.drawn && !drawnOnce_) {
      drawnOnce_ = true;
      returnFreedMemory();
    }
    // A second after the scene was first drawn (screens that bring their buttons in have them
    // up by then), what it found and has not drawn is put away until it shows.
    if (drawnOnce_) shownSeconds_ += rt_.unscaledDeltaTime();
    if (shownSeconds_ > kShelveAfterSeconds && !shelved_ && rt_.program().pictures) {
      shelved_ = true;
      if (rt_.program().pictures->shelveUndrawn() > 0) returnFreedMemory();
    }
    g->beginFrame(rt_.width(), rt_.height());
    // The camera and its effects matter drawn or not: effects keep their state (accumulation
    // images) as on screen. The scene's items are only gathered when the frame is drawn.
    Camera* camera = nullptr;
    for (Component* c : mine)
      if (typeid(*c) == typeid(Camera)) {
        camera = static_cast<Camera*>(c);
        break;
      }
    // The frame's lists keep their storage from frame to frame: a steady frame allocates nothing.
    std::vector<Component*>& effects = effects_;
    effects.clear();
    if (camera)
      for (auto& c : camera->object().components())
        if (c->active() && c->started() && c->hasAfterRender()) effects.push_back(c.get());

    if (!step.drawn) {
      if (!effects.empty()) runEffects(effects, *g, false);
      return;
    }

    RenderScene& rs = scene_;
    gather(mine, camera, rs);

    const ViewSize view = viewImageSize(rt_.width(), rt_.height(), rt_.quality());
    if (effects.empty() && view.width == rt_.width() && view.height == rt_.height()) {
      // Straight onto the screen: no image of its own is kept for the view.
      effectA_.reset();
      effectB_.reset();
      g->renderScene(rs, nullptr);
    } else if (effects.empty()) {
      // A view smaller than the screen is drawn apart and scaled up onto it.
      ensureEffectImages(*g, false);
      effectB_.reset();
      g->renderScene(rs, effectA_.get());
      g->blit(effectA_.get(), nullptr, nullptr);
      g->discard(effectA_.get());
    } else {
      // The camera's picture passes through each effect in turn, then reaches the screen.
      ensureEffectImages(*g, true);
      g->renderScene(rs, effectA_.get());
      runEffects(effects, *g, true);
    }
    // The kept items must not keep pictures alive past their scene.
    for (RenderItem& it : rs.items) it.material.texture.reset();
  }

  // A level about to start is drawn once, small and off screen, while the loading screen shows:
  // the renderer builds its programs and uploads its meshes and pictures then, not in the
  // level's first frame. One slice; what it kept of the scene is let go at once.
  bool prepare(const Scene&, const std::vector<Component*>& mine, int step) override {
    Graphics* g = rt_.program().graphics;
    if (!g || step > 0) return false;
    Camera* camera = nullptr;
    for (Component* c : mine)
      if (typeid(*c) == typeid(Camera)) {
        camera = static_cast<Camera*>(c);
        break;
      }
    RenderScene rs;
    gather(mine, camera, rs);
    if (rs.hasCamera && !rs.items.empty()) g->rehearse(rs, rt_.width(), rt_.height());
    return false;
  }

  void sceneStarted() override {
    drawnOnce_ = false;
    shownSeconds_ = 0;
    shelved_ = false;
  }

 private:
  // The frame's 3D items from the pass's components, into `rs` (its lists keep their storage).
  static void gather(const std::vector<Component*>& mine, Camera* camera, RenderScene& rs) {
    rs.hasLight = rs.hasCamera = false;
    size_t count = 0;
    // The next item, reusing last frame's (and its strings' storage) where there is one.
    auto next = [&]() -> RenderItem& {
      if (count == rs.items.size()) rs.items.emplace_back();
      return rs.items[count++];
    };
    for (Component* c : mine) {
      const std::type_info& type = typeid(*c);
      if (type == typeid(MeshRenderer)) {
        auto* mr = static_cast<MeshRenderer*>(c);
        RenderItem& it = next();
        it.mesh = mr->mesh;
        it.world = c->object().worldMatrix();
        it.material = {mr->color, mr->texture, mr->textureScale, mr->emission, mr->unlit, mr->transparent};
        it.castShadows = mr->castShadows;
        it.dynamic = nullptr;
        it.text.clear();
        it.textSize = RenderItem{}.textSize;
      } else if (type == typeid(DynamicMeshRenderer)) {
        auto* dr = static_cast<DynamicMeshRenderer*>(c);
        if (dr->mesh.indexCount == 0) continue;
        RenderItem& it = next();
        it.mesh.clear();
        it.dynamic = &dr->mesh;
        it.text.clear();
        it.textSize = RenderItem{}.textSize;
        it.world = c->object().worldMatrix();
        it.material = {dr->color, dr->texture, {1, 1}, dr->emission, dr->unlit, dr->transparent};
        it.castShadows = dr->castShadows;
      } else if (type == typeid(TextMesh)) {
        auto* tm = static_cast<TextMesh*>(c);
        RenderItem& it = next();
        it.mesh.clear();
        it.dynamic = nullptr;
        it.world = c->object().worldMatrix();
        it.text = tm->text;
        it.textSize = tm->characterSize;
        it.material = MaterialDesc{};
        it.material.color = tm->color;
        it.material.unlit = true;
        it.castShadows = false;
      } else if (type == typeid(Light) && !rs.hasLight) {
        auto* light = static_cast<Light*>(c);
        rs.hasLight = true;
        const Color below = light->groundAmbient.a > 0 ? light->groundAmbient : light->ambient;
        rs.light = {light->object().forward(), light->color, light->intensity, light->shadows, light->ambient, below};
      }
    }
    rs.items.resize(count);
    if (camera) {
      rs.hasCamera = true;
      rs.camera = {camera->object().worldMatrix(), camera->fov, camera->nearPlane, camera->farPlane, camera->clearColor};
    }
  }

  // The view's image, and with `pair` the second one the effects take turns with.
  void ensureEffectImages(Graphics& g, bool pair) {
    // Kept between frames; remade only when the view's size changes (the screen's, or its cap).
    const ViewSize view = viewImageSize(rt_.width(), rt_.height(), rt_.quality());
    if (!effectA_ || effectA_->width() != view.width || effectA_->height() != view.height) {
      effectA_ = g.createRenderImage(view.width, view.height, true);
      effectB_.reset();
    }
    if (pair && !effectB_) effectB_ = g.createRenderImage(view.width, view.height, false);
  }

  // Runs the camera's effects over the effect images; the result reaches the screen when asked.
  void runEffects(const std::vector<Component*>& effects, Graphics& g, bool toScreen) {
    // The camera's picture is in the first image; each effect reads one and writes the other,
    // and the last one writes the screen itself where the renderer allows: no closing copy.
    ensureEffectImages(g, true);
    RenderImage* src = effectA_.get();
    RenderImage* dst = effectB_.get();
    RenderImage* screen = toScreen ? g.screenImage() : nullptr;
    for (size_t i = 0; i < effects.size(); ++i) {
      Component* e = effects[i];
      RenderImage* out = screen && i + 1 == effects.size() ? screen : dst;
      rt_.guarded(e, "afterRender", [&] { e->afterRender(*src, *out); });
      src = out;
      dst = out == effectA_.get() ? effectB_.get() : effectA_.get();
    }
    if (toScreen && src != screen) g.blit(src, nullptr, nullptr);
    if (toScreen) {
      // The frame has its picture; the next frame draws both images over before reading them.
      g.discard(effectA_.get());
      g.discard(effectB_.get());
    }
  }

  Runtime& rt_;
  std::unique_ptr<RenderImage> effectA_, effectB_;
  std::vector<Component*> effects_;
  RenderScene scene_;
  static constexpr double kShelveAfterSeconds = 1;
  bool drawnOnce_ = false;   // the scene's first frame drawn
  double shownSeconds_ = 0;  // since then
  bool shelved_ = false;     // its undrawn pictures put away
};

}  // namespace

std::unique_ptr<FramePass> makeRenderPass(Runtime& rt) { return std::make_unique<RenderPass>(rt); }

}  // namespace zb
