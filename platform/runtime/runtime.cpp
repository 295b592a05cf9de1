#include "platform/runtime/runtime.h"

#include <algorithm>
#include <bit>
#include <exception>

#include "platform/core/log.h"
#include "platform/input/input_feeder.h"
#include "platform/prefs/prefs.h"
#include "platform/render/picture.h"
#include "platform/runtime/scene_replay.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/screen_layer.h"
#include "platform/runtime/world.h"

namespace zb {

namespace {
constexpr double kMaxRealStep = 0.1;
// A frame that falls far behind runs at most this many physics steps, so a stall cannot snowball.
constexpr int kMaxPhysicsStepsPerFrame = 8;
// The frames a scene may be prepared over after it is read (a pass that keeps asking for more
// is cut off here).
constexpr int kMaxPrepareSteps = 8;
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

std::unique_ptr<Scene> Runtime::readScene(const std::string& name, std::string* error) {
  if (program_.registry && !program_.registry->check(error)) return nullptr;
  const Registry::SceneReader* read = program_.registry ? &program_.registry->sceneReader() : nullptr;
  if (!read || !*read) {
    if (error) *error = "no scene reader: the program registered none";
    return nullptr;
  }
  auto next = std::make_unique<Scene>(name, this);
  std::string err;
  if (!(*read)(program_, name, *next, &err)) {
    if (error) *error = err;
    return nullptr;
  }
  return next;
}

void Runtime::endScene() {
  if (!scene_) return;
  std::vector<Component*> all;
  scene_->collect(all);
  for (Component* c : all)
    if (c->wasActive_) guarded(c, "disabled", [&] { c->disabled(); });
}

bool Runtime::loadSceneNow(const std::string& name, std::string* error) {
  std::unique_ptr<Scene> next = readScene(name, error);
  if (!next) return false;
  endScene();
  startScene(std::move(next), name);
  return true;
}

void Runtime::setScene(const std::string& name, const std::function<void(Scene&)>& build) {
  auto next = std::make_unique<Scene>(name, this);
  build(*next);
  startScene(std::move(next), name);
}

void Runtime::startScene(std::unique_ptr<Scene> next, const std::string& name) {
  makePasses();
  // A scene prepared and not handed in here is not wanted any more: it goes unstarted.
  preparingName_.clear();
  preparing_ = false;
  prepared_.reset();
  walkedScene_ = nullptr;
  all_.clear();
  feeders_.clear();
  ++activityEpoch_;
  scene_.reset();
  scene_ = std::move(next);
  // Pictures only the old scene used go with it (their textures follow at the renderer's next
  // prune); the new scene's own were found while it loaded and stay.
  if (program_.pictures) program_.pictures->releaseUnused();
  if (program_.physicsFactory) scene_->setPhysics(program_.physicsFactory(*scene_));
  physicsAccumulator_ = 0;
  SceneReplay& replay = sceneReplay(program_);
  replay.playing = !replay.next.empty() && replay.next == name;
  replay.next.clear();
  replay.played = 0;
  if (!replay.playing) {
    replay.steps.clear();
    replay.steps.reserve(60 * 60);  // the first minute records without growing
  }
  pendingStarts_ = true;
  for (auto& p : passes_) p->sceneStarted();
  log("scene: " + name);
}

bool Runtime::sceneExists(const std::string& name) const {
  const Registry::SceneCheck* exists = program_.registry ? &program_.registry->sceneCheck() : nullptr;
  return exists && *exists && (*exists)(program_, name);
}

void Runtime::makePasses() {
  if (passesMade_) return;
  passesMade_ = true;
  if (program_.registry)
    for (const Registry::PassFactory& make : program_.registry->passes())
      if (auto pass = make(*this)) passes_.push_back(std::move(pass));
  // Kinds are bits: one per pass, then the loop's own.
  feederKind_ = 1u << passes_.size();
  frameKind_ = feederKind_ << 1;
  lateKind_ = feederKind_ << 2;
  physicsKind_ = feederKind_ << 3;
}

unsigned Runtime::kindsOf(Component& c) {
  if (!c.kindsKnown_) {
    c.kindsKnown_ = true;
    c.kinds_ = 0;
    for (size_t i = 0; i < passes_.size(); ++i)
      if (passes_[i]->wants(c)) c.kinds_ |= 1u << i;
    if (auto* f = dynamic_cast<InputFeeder*>(&c)) {
      c.kinds_ |= feederKind_;
      feeders_[&c] = f;
    }
    const unsigned entries = c.entries();
    if (entries & Component::kFrameEntry) c.kinds_ |= frameKind_;
    if (entries & Component::kLateEntry) c.kinds_ |= lateKind_;
    if (entries & Component::kPhysicsEntry) c.kinds_ |= physicsKind_;
  }
  return c.kinds_;
}

const std::vector<Component*>& Runtime::components() {
  if (!scene_) {
    all_.clear();
    return all_;
  }
  if (walkedScene_ != scene_.get() || walkedVersion_ != scene_->structureVersion()) {
    walkedScene_ = scene_.get();
    walkedVersion_ = scene_->structureVersion();
    all_.clear();
    scene_->collect(all_);
    for (Component* c : all_) kindsOf(*c);
  }
  return all_;
}

const std::vector<Component*>& Runtime::activeList(unsigned kind) {
  // Asked several times a frame of scenes whose thousands of components mostly stand as they
  // are: walked again only after something was added, shown, hidden, switched or the scene went.
  const std::vector<Component*>& all = components();
  if (!scene_) return all;  // empty
  const size_t slot = kind == 0 ? 0 : static_cast<size_t>(std::countr_zero(kind)) + 1;
  if (activeLists_.size() <= slot) activeLists_.resize(slot + 1);
  ActiveList& l = activeLists_[slot];
  const unsigned long shownAt = scene_->shownVersion();
  if (l.valid && l.epoch == activityEpoch_ && l.structure == walkedVersion_ && l.shown == shownAt) return l.list;
  l.valid = true;
  l.epoch = activityEpoch_;
  l.structure = walkedVersion_;
  l.shown = shownAt;
  l.list.clear();
  for (Component* c : all)
    if ((kind == 0 || (c->kinds_ & kind)) && c->active()) l.list.push_back(c);
  return l.list;
}

void Runtime::activeOfKind(unsigned kind, std::vector<Component*>& out) {
  if (std::has_single_bit(kind)) {
    const std::vector<Component*>& l = activeList(kind);
    out.assign(l.begin(), l.end());
    return;
  }
  out.clear();
  for (Component* c : components())
    if ((c->kinds_ & kind) && c->active()) out.push_back(c);
}

void Runtime::noteAttached(Component& c) {
  pendingStarts_ = true;
  if (!scene_ || c.object().scene() != scene_.get()) return;  // a scene still being built
  scene_->noteStructureChanged();
  if (World* w = scene_->physics()) w->attached(c);
}

void Runtime::noteJoined(SceneObject& o) {
  pendingStarts_ = true;
  Scene* s = o.scene();
  if (!s) return;
  s->noteStructureChanged();
  if (s != scene_.get()) return;
  if (World* w = s->physics()) {
    std::vector<const SceneObject*> todo{&o};
    while (!todo.empty()) {
      const SceneObject* cur = todo.back();
      todo.pop_back();
      for (auto& c : cur->components()) w->attached(*c);
      for (auto& ch : cur->children()) todo.push_back(ch.get());
    }
  }
}

void Runtime::noteSwitched(Component& c) {
  pendingStarts_ = true;
  ++activityEpoch_;
  if (scene_ && c.object().scene() == scene_.get())
    if (World* w = scene_->physics()) w->switched(c);
}

void Runtime::noteShown(SceneObject& o) {
  pendingStarts_ = true;
  if (scene_ && o.scene() == scene_.get())
    if (World* w = scene_->physics()) w->shownChanged(o);
}

void Runtime::loadScene(const std::string& name) {
  pendingScene_ = name;
  hasPendingScene_ = true;
}

void Runtime::prepareScene(const std::string& name) {
  if (!rendering_ || !program_.graphics) return;  // nothing to get ready where nothing is drawn
  prepared_.reset();
  preparingName_ = name;
  preparingSince_ = frame_;
  preparing_ = true;
  prepareStep_ = 0;
}

bool Runtime::scenePrepared(const std::string& name) const { return !preparing_ || preparingName_ != name; }

void Runtime::prepareSlice() {
  // The frame that asked has had its own work; the slices start on the next one.
  if (!preparing_ || frame_ == preparingSince_) return;
  if (!prepared_) {
    // First slice: the scene's objects and components. One that does not load is left to the
    // scene change, which says why and falls back.
    prepared_ = readScene(preparingName_, nullptr);
    if (!prepared_) preparing_ = false;
    return;
  }
  // Each pass gets the components of its kind that will be active when the scene starts.
  std::vector<Component*> all, mine;
  prepared_->collect(all);
  bool more = false;
  for (size_t i = 0; i < passes_.size(); ++i) {
    mine.clear();
    for (Component* c : all)
      if (c->active() && passes_[i]->wants(*c)) mine.push_back(c);  // sorted for good once it starts
    more = passes_[i]->prepare(*prepared_, mine, prepareStep_) || more;
  }
  ++prepareStep_;
  // A pass that never says it is done cannot keep the scene waiting.
  if (!more || prepareStep_ >= kMaxPrepareSteps) preparing_ = false;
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

void Runtime::entryFailed(Component* c, const char* entry, const char* what) {
  ++componentErrors_;
  std::string line = std::string("error in ") + c->typeName() + "." + entry + " on " + c->object().path();
  if (what) line += std::string(": ") + what;
  log(line);
}

bool Runtime::keyboardWanted() const {
  for (const auto& p : passes_)
    if (p->wantsKeyboard()) return true;
  return false;
}

void Runtime::runStarts() {
  // Starting one component may show more objects: repeat until nothing new is waiting.
  for (int round = 0; round < 64 && pendingStarts_ && scene_; ++round) {
    pendingStarts_ = false;
    std::vector<Component*> all = components();  // a start may add objects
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
  std::vector<Component*>& comps = physicsComps_;
  while (physicsAccumulator_ + 1e-9 >= kFixedStep && steps < kMaxPhysicsStepsPerFrame) {
    physicsAccumulator_ -= kFixedStep;
    ++steps;
    activeOfKind(physicsKind_, comps);
    for (Component* c : comps)
      if (c->started_) guarded(c, "physicsStep", [&] { c->physicsStep(); });
    reports_.clear();
    if (World* w = scene_->physics()) w->step(kFixedStep, reports_);
    for (const WorldReport& r : reports_) {
      if (!r.receiver || !r.receiver->shown()) continue;
      // Copy: a handler may show objects (adding components is not allowed mid-step).
      std::vector<Component*>& receivers = receivers_;
      receivers.clear();
      for (auto& c : r.receiver->components()) receivers.push_back(c.get());
      for (Component* c : receivers) {
        if (!c->active() || !c->started_) continue;
        if (r.kind == WorldReport::TriggerStay)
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
  makePasses();
  // The lists of a frame keep their storage from frame to frame: a steady frame allocates nothing.
  bool fedAny = false;
  if (scene_) {
    activeOfKind(feederKind_, feederComps_);
    for (Component* c : feederComps_)
      if (c->started_) {
        if (!fedAny) fed_.assign(events.begin(), events.end());
        fedAny = true;
        InputFeeder* feeder = feeders_[c];
        guarded(c, "feedInput", [&] { feeder->feedInput(input_, fed_); });
      }
  }
  input_ = tracker_.advance(fedAny ? fed_ : events);

  // 2. Time.
  realDt_ = std::clamp(realDt, 0.0, kMaxRealStep);
  dt_ = realDt_ * timeScale_;
  ++frame_;
  for (auto& p : passes_) p->beginFrame();
  // Under a layer that holds the scene the game stands still, as a phone app does while another
  // screen covers it: no game time, no steps, starts, tasks or scene change; only drawing.
  bool held = runScreenLayers();
  if (held) dt_ = 0;
  if (changeWaiting_) {
    // The scene stands as it is while the next one is got ready: nothing in it can end, score,
    // show an advert or ask for another change while it waits.
    dt_ = 0;
    InputState blank;
    blank.mousePosition = input_.mousePosition;
    input_ = blank;
  }
  if (dt_ > 0) {
    // A replay runs on the attempt's steps; anything else is kept for a replay of it.
    SceneReplay& replay = sceneReplay(program_);
    if (replay.playing) {
      if (replay.played < replay.steps.size()) dt_ = replay.steps[replay.played++];
    } else if (replay.steps.size() < SceneReplay::kMaxFrames) {
      replay.steps.push_back(dt_);
    }
  }
  time_ += dt_;
  if (!scene_) return;
  if (held) {
    drawFrame(true);
    // The time under another screen (an advert over the loading screen) serves to get ready.
    prepareSlice();
    // A change asked before the screen came goes ahead under it, as it would have at once.
    if (changeWaiting_ && sceneChangeReady()) finishSceneChange();
    return;
  }
  if (changeWaiting_) {
    // Only drawn, its GUI pass included, so the screen stays as the player left it; none of its
    // steps, timers or tasks run.
    drawFrame(false);
    prepareSlice();
    if (sceneChangeReady()) finishSceneChange();
    return;
  }
  scene_->scheduler().beginFrame(dt_);

  // 3. Physics steps.
  physicsSteps();

  // 4. Starts.
  runStarts();

  // 5. Frame steps, in scene order, of the components active as the step begins: one shown during
  // it starts at once and takes its first step next frame.
  // Those that leave the step empty are not in the list: calling them would change nothing.
  std::vector<Component*>& comps = frameComps_;
  activeOfKind(frameKind_, comps);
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

  // 7. Late steps, then the frame passes: 3D, effects, overlay, GUI pass, screen layers.
  activeOfKind(lateKind_, comps);
  for (Component* c : comps)
    if (c->started_) guarded(c, "lateFrame", [&] { c->lateFrame(); });
  runStarts();
  drawFrame(false);
  prepareSlice();

  // 8. Scene change at the end of the frame.
  if (hasPendingScene_ && sceneChangeReady()) finishSceneChange();
}

bool Runtime::runScreenLayers() {
  if (program_.screenLayers.empty() && layerFingers_.empty() && !layerMouse_) return false;
  ScreenLayerTake& take = layerTake_;
  take.everything = take.mouse = take.holdScene = false;
  take.fingers.clear();
  std::vector<ScreenLayer*>& layers = layers_;  // a copy: a layer may remove itself
  layers.assign(program_.screenLayers.begin(), program_.screenLayers.end());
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

bool Runtime::sceneChangeReady() {
  if (changeWaiting_)
    return pendingScene_ != preparingName_ || scenePrepared(pendingScene_) || ++changeWaited_ >= kMaxChangeWaitFrames;
  if (!rendering_ || !program_.graphics) return true;
  // Got ready ahead (the loading screen's level): it opens now.
  if (prepared_ && !preparing_ && prepared_->name() == pendingScene_) return true;
  // Otherwise the next scene's first frame would make it and draw it for the first time at once:
  // the level select's first frame (its 3D lot drawn for the first time in the run) took 60 to
  // 75 ms. Got ready first, it opens a few frames later with that work done.
  if (!preparing_ || preparingName_ != pendingScene_) prepareScene(pendingScene_);
  changeWaiting_ = true;
  changeWaited_ = 0;
  return false;
}

void Runtime::finishSceneChange() {
  hasPendingScene_ = false;
  changeWaiting_ = false;
  // The old scene's last records (a win, its stars) reach the file before the next scene loads.
  if (program_.prefs) program_.prefs->flush(kPrefsSceneChangeWaitMs);
  std::string name = pendingScene_;
  if (prepared_ && prepared_->name() == name) {
    endScene();
    startScene(std::move(prepared_), name);
    return;
  }
  prepared_.reset();
  std::string err;
  if (loadSceneNow(name, &err)) return;
  lastLoadError_ = err;
  log("scene: cannot load " + name + ": " + err);
  // A broken scene must not strand the player (on the loading screen, say): on to a screen that
  // works. Only when none loads does the current scene stay.
  const std::vector<std::string> fallbacks = program_.sceneFallbacks;
  for (const std::string& fallback : fallbacks) {
    if (fallback == name || !sceneExists(fallback)) continue;
    std::string fallbackErr;
    if (loadSceneNow(fallback, &fallbackErr)) {
      log("scene: " + name + " did not load; back to " + fallback);
      return;
    }
    log("scene: cannot fall back to " + fallback + ": " + fallbackErr);
  }
}

std::vector<OverlayDumpLine> Runtime::dumpOverlays() {
  std::vector<OverlayDumpLine> lines;
  if (!scene_) return lines;
  std::vector<Component*> mine;
  for (size_t i = 0; i < passes_.size(); ++i) {
    activeOfKind(1u << i, mine);
    passes_[i]->dump(mine, lines);
  }
  return lines;
}

void Runtime::drawFrame(bool held) {
  FrameDrawStep step;
  step.drawn = rendering_;
  step.held = held;
  std::vector<Component*>& mine = drawComps_;
  for (size_t i = 0; i < passes_.size(); ++i) {
    activeOfKind(1u << i, mine);
    passes_[i]->run(step, mine);
    if (!held) runStarts();  // a pass that ran component code may have switched objects on
  }
}

}  // namespace zb
