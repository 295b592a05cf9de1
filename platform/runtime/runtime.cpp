#include "platform/runtime/runtime.h"

#include <algorithm>
#include <exception>

#include "platform/core/log.h"
#include "platform/input/input_feeder.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/registry.h"
#include "platform/render/graphics.h"
#include "platform/render/render_components.h"
#include "platform/runtime/screen_layer.h"
#include "platform/sceneio/scene_loader.h"
#include "platform/web/web.h"

namespace zb {

namespace {
constexpr double kMaxRealStep = 0.1;
// A frame that falls far behind runs at most this many physics steps, so a stall cannot snowball.
constexpr int kMaxPhysicsStepsPerFrame = 8;
}  // namespace

Runtime::Runtime(Program& program) : program_(program) {}

Runtime::~Runtime() {
  if (scene_) {
    std::vector<Component*> all;
    scene_->collect(all);
    for (Component* c : all)
      if (c->wasActive_) c->disabled();
  }
  scene_.reset();
}

const std::string& Runtime::sceneName() const {
  static const std::string kNone;
  return scene_ ? scene_->name() : kNone;
}

void Runtime::log(const std::string& line) {
  if (program_.log) program_.log->line(line);
}

bool Runtime::loadSceneNow(const std::string& name, std::string* error) {
  if (program_.registry && !program_.registry->check(error)) return false;
  auto next = std::make_unique<Scene>(name, this);
  std::string err;
  if (!loadSceneFile(program_, name, *next, &err)) {
    if (error) *error = err;
    return false;
  }
  if (scene_) {
    std::vector<Component*> all;
    scene_->collect(all);
    for (Component* c : all)
      if (c->wasActive_) guarded(c, "disabled", [&] { c->disabled(); });
  }
  scene_.reset();
  scene_ = std::move(next);
  if (program_.physicsFactory) scene_->setPhysics(program_.physicsFactory(*scene_));
  physicsAccumulator_ = 0;
  pendingStarts_ = true;
  log("scene: " + name);
  return true;
}

void Runtime::setScene(const std::string& name, const std::function<void(Scene&)>& build) {
  auto next = std::make_unique<Scene>(name, this);
  build(*next);
  scene_.reset();
  scene_ = std::move(next);
  if (program_.physicsFactory) scene_->setPhysics(program_.physicsFactory(*scene_));
  physicsAccumulator_ = 0;
  pendingStarts_ = true;
  log("scene: " + name);
}

void Runtime::loadScene(const std::string& name) {
  pendingScene_ = name;
  hasPendingScene_ = true;
}

void Runtime::setScreenSize(int w, int h) {
  if (w > 0 && h > 0) {
    nextWidth_ = w;
    nextHeight_ = h;
  }
}

uint64_t Runtime::startTimer(Component* owner, double delay, double interval, std::function<void()> fn) {
  if (!scene_) return 0;
  return scene_->scheduler().startTimer(owner, delay, interval, std::move(fn));
}

void Runtime::cancelTimer(uint64_t id) {
  if (scene_) scene_->scheduler().cancelTimer(id);
}

void Runtime::startTask(Component* owner, Task task) {
  if (scene_) scene_->scheduler().startTask(owner, std::move(task));
  // The task's first steps may have shown objects.
  runStarts();
}

template <class F>
void Runtime::guarded(Component* c, const char* entry, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    ++componentErrors_;
    log(std::string("error in ") + c->typeName() + "." + entry + " on " + c->object().path() + ": " + e.what());
  } catch (...) {
    ++componentErrors_;
    log(std::string("error in ") + c->typeName() + "." + entry + " on " + c->object().path());
  }
}

void Runtime::collectActive(std::vector<Component*>& out) {
  out.clear();
  if (!scene_) return;
  scene_->collect(out);
  std::erase_if(out, [](Component* c) { return !c->active(); });
}

void Runtime::runStarts() {
  // Starting one component may show more objects: repeat until nothing new is waiting.
  for (int round = 0; round < 64 && pendingStarts_ && scene_; ++round) {
    pendingStarts_ = false;
    std::vector<Component*> all;
    scene_->collect(all);
    for (Component* c : all) {
      bool act = c->active();
      if (c->wasActive_ && !act) {
        c->wasActive_ = false;
        guarded(c, "disabled", [&] { c->disabled(); });
      } else if (act) {
        c->wasActive_ = true;
      }
      if (act && !c->started_) {
        c->started_ = true;
        guarded(c, "start", [&] { c->start(); });
      }
    }
  }
}

void Runtime::physicsSteps() {
  if (!scene_ || dt_ <= 0) return;
  physicsAccumulator_ += dt_;
  int steps = 0;
  std::vector<Component*> comps;
  while (physicsAccumulator_ + 1e-9 >= kFixedStep && steps < kMaxPhysicsStepsPerFrame) {
    physicsAccumulator_ -= kFixedStep;
    ++steps;
    collectActive(comps);
    for (Component* c : comps)
      if (c->started_) guarded(c, "physicsStep", [&] { c->physicsStep(); });
    reports_.clear();
    if (PhysicsSystem* ps = scene_->physics()) ps->step(kFixedStep, reports_);
    for (const PhysicsReport& r : reports_) {
      if (!r.receiver || !r.receiver->shown()) continue;
      // Copy: a handler may show objects (adding components is not allowed mid-step).
      std::vector<Component*> receivers;
      for (auto& c : r.receiver->components()) receivers.push_back(c.get());
      for (Component* c : receivers) {
        if (!c->active() || !c->started_) continue;
        if (r.kind == PhysicsReport::TriggerStay)
          guarded(c, "triggerStay", [&] { c->triggerStay(r.contact); });
        else
          guarded(c, "contactBegin", [&] { c->contactBegin(r.contact); });
      }
    }
    runStarts();
    if (hasPendingScene_) break;  // the level has ended; nothing more this frame
  }
  if (steps == kMaxPhysicsStepsPerFrame) physicsAccumulator_ = 0;
}

void Runtime::runFrame(double realDt, const std::vector<InputEvent>& events) {
  // 1. Events.
  for (const InputEvent& e : events) {
    if (e.type == InputEvent::Resize) setScreenSize(e.width, e.height);
    if (e.type == InputEvent::Quit) quit_ = true;
  }
  width_ = nextWidth_;
  height_ = nextHeight_;
  std::vector<InputEvent> fed;
  if (scene_) {
    std::vector<Component*> comps;
    collectActive(comps);
    for (Component* c : comps)
      if (auto* feeder = dynamic_cast<InputFeeder*>(c); feeder && c->started_) {
        if (fed.empty()) fed = events;
        guarded(c, "feedInput", [&] { feeder->feedInput(input_, fed); });
      }
  }
  input_ = tracker_.advance(fed.empty() ? events : fed);

  // 2. Time.
  realDt_ = std::clamp(realDt, 0.0, kMaxRealStep);
  dt_ = realDt_ * timeScale_;
  ++frame_;
  if (program_.web) program_.web->poll();
  // Under a layer that holds the scene the game stands still, as a phone app does while another
  // screen covers it: no game time, no steps, starts, tasks or scene change; only drawing.
  bool held = runScreenLayers();
  if (held) dt_ = 0;
  time_ += dt_;
  if (!scene_) return;
  if (held) {
    render(true);
    return;
  }
  scene_->scheduler().beginFrame(dt_);

  // 3. Physics steps.
  physicsSteps();

  // 4. Starts.
  runStarts();

  // 5. Frame steps, in scene order.
  std::vector<Component*> comps;
  collectActive(comps);
  for (Component* c : comps) {
    if (!c->active()) continue;  // switched off by an earlier step this frame
    if (!c->started_) continue;  // shown this frame after its turn: starts below, steps next frame
    guarded(c, "frame", [&] { c->frame(); });
    if (pendingStarts_) runStarts();
  }

  // 6. Timers and waiting tasks.
  scene_->scheduler().advance([this] {
    if (pendingStarts_) runStarts();
  });

  // 7. Late steps, then drawing.
  collectActive(comps);
  for (Component* c : comps)
    if (c->started_) guarded(c, "lateFrame", [&] { c->lateFrame(); });
  runStarts();
  render();

  // 8. Scene change at the end of the frame.
  if (hasPendingScene_) finishSceneChange();
}

bool Runtime::runScreenLayers() {
  if (program_.screenLayers.empty() && layerFingers_.empty() && !layerMouse_) return false;
  ScreenLayerTake take;
  std::vector<ScreenLayer*> layers = program_.screenLayers;  // a layer may remove itself
  for (ScreenLayer* l : layers) {
    try {
      l->frame(input_, width_, height_, realDt_, take);
    } catch (const std::exception& e) {
      log(std::string("error in screen layer: ") + e.what());
    } catch (...) {
      log("error in screen layer");
    }
  }
  // A taken finger is given back once it has gone; a touch that begins again under the same id
  // is a new one.
  auto stillHeld = [this](int id) {
    return std::any_of(input_.touches.begin(), input_.touches.end(),
                       [id](const Touch& t) { return t.fingerId == id && t.phase != TouchPhase::Began; });
  };
  std::erase_if(layerFingers_, [&](int id) { return !stillHeld(id); });
  auto taken = [this](int id) { return std::find(layerFingers_.begin(), layerFingers_.end(), id) != layerFingers_.end(); };
  bool mouseBusy = false;
  for (int b = 0; b < 3; ++b) mouseBusy = mouseBusy || input_.mouseHeld[b] || input_.mouseWentDown[b] || input_.mouseWentUp[b];
  if (!mouseBusy || input_.mouseWentDown[0]) layerMouse_ = false;

  if (take.everything) {
    // Nothing of this frame reaches the scene; what is held now stays taken until it ends.
    for (const Touch& t : input_.touches)
      if (!taken(t.fingerId)) layerFingers_.push_back(t.fingerId);
    if (mouseBusy) layerMouse_ = true;
    InputState blank;
    blank.mousePosition = input_.mousePosition;
    input_ = blank;
    return take.holdScene;
  }
  for (int id : take.fingers) {
    if (!taken(id)) layerFingers_.push_back(id);
    // With the mouse as finger 0 the press is the same one: the GUI must not see it either.
    if (input_.mouseWentDown[0]) layerMouse_ = true;
  }
  if (take.mouse && mouseBusy) layerMouse_ = true;
  std::erase_if(input_.touches, [&](const Touch& t) { return taken(t.fingerId); });
  if (layerMouse_)
    for (int b = 0; b < 3; ++b) input_.mouseHeld[b] = input_.mouseWentDown[b] = input_.mouseWentUp[b] = false;
  return take.holdScene;
}

void Runtime::screenLayerDraws(std::vector<ScreenLayerDraw>& out) {
  std::vector<ScreenLayer*> layers = program_.screenLayers;
  for (ScreenLayer* l : layers) {
    try {
      l->draw(width_, height_, out);
    } catch (const std::exception& e) {
      log(std::string("error in screen layer: ") + e.what());
    } catch (...) {
      log("error in screen layer");
    }
  }
}

void Runtime::finishSceneChange() {
  hasPendingScene_ = false;
  std::string name = pendingScene_;
  std::string err;
  if (!loadSceneNow(name, &err)) {
    lastLoadError_ = err;
    log("scene: cannot load " + name + ": " + err);
  }
}

namespace {

struct OverlayEntry {
  float depth;
  size_t order;
  OverlayDraw draw;
  std::string path;
};

}  // namespace

static void gatherOverlay(Scene& scene, std::vector<OverlayEntry>& out) {
  std::vector<Component*> all;
  scene.collect(all);
  size_t order = 0;
  for (Component* c : all) {
    if (!c->active()) continue;
    if (auto* img = dynamic_cast<OverlayImage*>(c)) {
      if (!img->drawn()) continue;
      OverlayDraw d;
      d.kind = OverlayDraw::Image;
      d.rect = img->drawnRect();
      d.color = img->tint;
      d.picture = img->picture;
      out.push_back({img->depth, order++, d, c->object().path()});
    } else if (auto* txt = dynamic_cast<OverlayText*>(c)) {
      if (!txt->drawn()) continue;
      OverlayDraw d;
      d.kind = OverlayDraw::Text;
      d.text = txt->text;
      d.fontSize = txt->fontSize;
      d.position = txt->pixelPosition();
      d.color = txt->color;
      d.alignment = txt->alignment;
      out.push_back({txt->depth, order++, d, c->object().path()});
    }
  }
  // Larger depth further back; equal depths keep scene order (later on top).
  std::stable_sort(out.begin(), out.end(), [](const OverlayEntry& a, const OverlayEntry& b) {
    return a.depth > b.depth;
  });
}

std::vector<OverlayDumpLine> Runtime::dumpOverlays() {
  std::vector<OverlayDumpLine> lines;
  if (!scene_) return lines;
  std::vector<OverlayEntry> entries;
  gatherOverlay(*scene_, entries);
  for (auto& e : entries) {
    OverlayDumpLine l;
    l.path = e.path;
    if (e.draw.kind == OverlayDraw::Image) {
      l.rect = e.draw.rect;
      l.what = e.draw.picture ? e.draw.picture->name : "-";
    } else {
      float tw = program_.graphics ? program_.graphics->textWidth(e.draw.text, e.draw.fontSize) : 0;
      float x = e.draw.position.x - (e.draw.alignment == 1 ? tw / 2 : e.draw.alignment == 2 ? tw : 0);
      l.rect = {x, e.draw.position.y - e.draw.fontSize * 0.5f, tw, static_cast<float>(e.draw.fontSize)};
      l.what = "\"" + e.draw.text + "\"";
    }
    lines.push_back(l);
  }
  std::vector<ScreenLayerDraw> top;
  screenLayerDraws(top);
  for (const ScreenLayerDraw& d : top)
    if (d.draw.kind == OverlayDraw::Image) lines.push_back({d.name, d.draw.rect, d.draw.picture ? d.draw.picture->name : "-"});
  return lines;
}

void Runtime::ensureEffectImages(Graphics& g) {
  // Kept between frames; remade only when the screen size changes.
  if (!effectA_ || effectA_->width() != width_ || effectA_->height() != height_) {
    effectA_ = g.createRenderImage(width_, height_, true);
    effectB_ = g.createRenderImage(width_, height_, false);
  }
}

void Runtime::runEffects(const std::vector<Component*>& effects, Graphics& g, bool toScreen) {
  // The camera's picture is in the first image; each effect reads one and writes the other.
  ensureEffectImages(g);
  RenderImage* src = effectA_.get();
  RenderImage* dst = effectB_.get();
  for (Component* e : effects) {
    guarded(e, "afterRender", [&] { e->afterRender(*src, *dst); });
    std::swap(src, dst);
  }
  if (toScreen) g.blit(src, nullptr, nullptr);
}

void Runtime::render(bool held) {
  Graphics* g = program_.graphics;
  std::vector<Component*> comps;
  collectActive(comps);

  // The GUI pass runs every frame, drawn or not: buttons answer in it. A held scene runs none of
  // its code, so it has no GUI pass either.
  std::vector<GuiDraw> guiDraws;
  if (!held) {
    gui_.beginFrame(width_, height_, input_);
    for (Component* c : comps) {
      if (!c->started_ || !c->active()) continue;
      gui_.beginComponent(c);
      guarded(c, "gui", [&] { c->gui(gui_); });
    }
    guiDraws = gui_.takeDraws();
    runStarts();
  }
  if (!g) return;

  g->beginFrame(width_, height_);
  // The camera and its effects matter drawn or not: effects keep their state (accumulation
  // images) as on screen. The scene's items are only gathered when the frame is drawn.
  Camera* camera = nullptr;
  for (Component* c : comps)
    if ((camera = dynamic_cast<Camera*>(c))) break;
  std::vector<Component*> effects;
  if (camera)
    for (auto& c : camera->object().components())
      if (c->active() && c->started_ && c->hasAfterRender()) effects.push_back(c.get());

  if (!rendering_) {
    if (!effects.empty()) runEffects(effects, *g, false);
    g->endFrame();
    return;
  }

  RenderScene rs;
  for (Component* c : comps) {
    if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
      RenderItem it;
      it.mesh = mr->mesh;
      it.world = c->object().worldMatrix();
      it.material = {mr->color, mr->texture, mr->textureScale, mr->emission, mr->unlit, mr->transparent};
      it.castShadows = mr->castShadows;
      rs.items.push_back(std::move(it));
    } else if (auto* tm = dynamic_cast<TextMesh*>(c)) {
      RenderItem it;
      it.world = c->object().worldMatrix();
      it.text = tm->text;
      it.textSize = tm->characterSize;
      it.material.color = tm->color;
      it.material.unlit = true;
      it.castShadows = false;
      rs.items.push_back(std::move(it));
    } else if (auto* light = dynamic_cast<Light*>(c); light && !rs.hasLight) {
      rs.hasLight = true;
      rs.light = {light->object().forward(), light->color, light->intensity, light->shadows, light->ambient};
    }
  }
  if (camera) {
    rs.hasCamera = true;
    rs.camera = {camera->object().worldMatrix(), camera->fov, camera->nearPlane, camera->farPlane, camera->clearColor};
  }

  if (effects.empty()) {
    g->renderScene(rs, nullptr);
  } else {
    // The camera's picture passes through each effect in turn, then reaches the screen.
    ensureEffectImages(*g);
    g->renderScene(rs, effectA_.get());
    runEffects(effects, *g, true);
  }
  std::vector<OverlayEntry> entries;
  gatherOverlay(*scene_, entries);
  std::vector<OverlayDraw> draws;
  draws.reserve(entries.size());
  for (auto& e : entries) draws.push_back(std::move(e.draw));
  g->drawOverlay(draws);
  g->drawGui(guiDraws);
  std::vector<ScreenLayerDraw> top;
  screenLayerDraws(top);
  if (!top.empty()) {
    std::vector<OverlayDraw> topDraws;
    for (auto& d : top) topDraws.push_back(std::move(d.draw));
    g->drawOverlay(topDraws);
  }
  g->endFrame();
}

}  // namespace zb
