// The frame loop: one scene at a time, its components' entry points in a fixed order each frame.
//
// One frame: events become the touch list and keys; the time step (real step, at most 0.1 s,
// times the time scale); fixed physics steps of 0.02 s from scaled time (physics-step entries,
// world step, trigger-stay and contact-begin reports); starts of components not yet started;
// frame steps in scene order; timers and waiting tasks; late steps; then the registered frame
// passes in their order: 3D render and after-render effects, overlay images and texts, the GUI
// pass of every active component by depth, the screen layers, present.
// A component switched on during a frame starts within that frame, right after the step that
// switched it on. A requested scene change takes effect at the end of the frame. The program's
// screen layers see the input right after the time step, before any component, and may take
// touches from the scene or hold it still for the frame; they draw last, over the GUI pass.
//
// The runtime knows objects, components, time and the call order; what is drawn, simulated or
// downloaded comes from the registry's frame passes, the scene's World and the tasks' ready
// conditions. Each frame walks the scene once (again only when it has grown during the frame).
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/input/input.h"
#include "platform/runtime/frame_pass.h"
#include "platform/runtime/program.h"
#include "platform/runtime/scene.h"
#include "platform/runtime/screen_layer.h"

namespace zb {

class InputFeeder;

class Runtime {
 public:
  explicit Runtime(Program& program);
  ~Runtime();

  Program& program() { return program_; }

  // Loads a scene now, replacing the current one. A broken scene file leaves the current scene
  // and returns false with "file:line: message" in `error`.
  bool loadSceneNow(const std::string& name, std::string* error);
  // Builds a scene in code (tests, tools): `build` fills the root before components start.
  void setScene(const std::string& name, const std::function<void(Scene&)>& build);
  // Asks for a scene change at the end of this frame. Where frames are drawn, the next scene (a
  // reload of the scene in play as well: a retry, a restart, a replay) is first got ready as the
  // loading screen gets a level ready (prepareScene), over at most kMaxChangeWaitFrames frames,
  // while the scene stands as it is: drawn, but its time stopped, none of its steps, timers or
  // tasks run and no touch, mouse button or key reaching it. A scene already got ready opens at
  // the end of the frame.
  void loadScene(const std::string& name);
  static constexpr int kMaxChangeWaitFrames = 10;
  // Gets a scene ready ahead while the current one plays on (the loading screen), in slices
  // over the next frames, each small enough for a frame: from the next frame on its objects and
  // components are made, then the frame passes get it ready to draw (FramePass::prepare). It
  // starts only once loadScene(name) takes effect at the end of a frame, as any scene does; any
  // other scene change drops it. Nothing is prepared in a run that draws nothing, and a scene
  // that does not load is left to the scene change, which reports it and falls back as always.
  void prepareScene(const std::string& name);
  // Whether `name` is as ready as it can be made ahead (true when it is not being prepared).
  bool scenePrepared(const std::string& name) const;
  const std::string& sceneName() const;
  Scene* scene() { return scene_.get(); }
  // The last scene change that failed at the end of a frame ("file:line: message").
  const std::string& lastLoadError() const { return lastLoadError_; }

  // One frame. `realDt` is the real time since the last frame (clamped to 0.1 s).
  void runFrame(double realDt, const std::vector<InputEvent>& events);
  // Whether the frame draws (a window, or a headless run that takes a screenshot).
  void setRendering(bool on) { rendering_ = on; }

  // Time. deltaTime is the frame's scaled step; time scale 0 stops physics, timers and waits.
  float deltaTime() const { return static_cast<float>(dt_); }
  double unscaledDeltaTime() const { return realDt_; }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  static constexpr float kFixedStep = 0.02f;
  float fixedDeltaTime() const { return kFixedStep; }
  double time() const { return time_; }
  uint64_t frameCount() const { return frame_; }

  // Screen size in whole pixels, fixed within a frame; a resize shows on the next frame.
  int width() const { return width_; }
  int height() const { return height_; }
  void setScreenSize(int w, int h);

  const InputState& input() const { return input_; }
  InputTracker& inputTracker() { return tracker_; }
  PlatformId platform() const { return program_.platform; }
  int quality() const { return program_.quality; }

  // Timers and tasks of the current scene, owned by `owner`.
  uint64_t startTimer(Component* owner, double delay, double interval, std::function<void()> fn);
  void cancelTimer(uint64_t id);
  void startTask(Component* owner, Task task);

  void log(const std::string& line);
  void requestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }
  // A text field has the keyboard (asked of the frame passes).
  bool keyboardWanted() const;

  // Every shown overlay image and text, as drawn this frame.
  std::vector<OverlayDumpLine> dumpOverlays();
  // Counts errors caught at entry points (a component threw); the soak checks it stays 0.
  size_t componentErrors() const { return componentErrors_; }

  // Runs one entry point of a component; an error it throws is logged and counted, never passed
  // on. Frame passes call the entry points they own (gui, afterRender) through it.
  template <class F>
  void guarded(Component* c, const char* entry, F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      entryFailed(c, entry, e.what());
    } catch (...) {
      entryFailed(c, entry, nullptr);
    }
  }
  // Starts components switched on since the last look (a pass calls it after running code).
  void runStarts();

  // What the scene's objects and components tell the loop; each also reaches the scene's World.
  void noteAttached(Component& c);  // added to an object of the scene
  void noteJoined(SceneObject& o);  // an object (with its subtree) added to the scene
  void noteSwitched(Component& c);  // enabled or disabled
  void noteShown(SceneObject& o);   // shown or hidden

 private:
  void physicsSteps();
  void drawFrame(bool held);
  void finishSceneChange();
  // Whether the asked scene change may take effect now; starts getting a reload ready.
  bool sceneChangeReady();
  void startScene(std::unique_ptr<Scene> next, const std::string& name);
  // Reads a scene into a new Scene, not started; null with the error when it does not load.
  std::unique_ptr<Scene> readScene(const std::string& name, std::string* error);
  // The current scene's components see their scene end.
  void endScene();
  // One slice of the scene being prepared, after a frame's drawing.
  void prepareSlice();
  bool sceneExists(const std::string& name) const;
  // True when a layer holds the scene this frame.
  bool runScreenLayers();
  void entryFailed(Component* c, const char* entry, const char* what);
  void makePasses();
  // Every component of the scene in scene order, walked again only after the scene has grown.
  const std::vector<Component*>& components();
  unsigned kindsOf(Component& c);
  // The active components of one kind, in scene order.
  void activeOfKind(unsigned kind, std::vector<Component*>& out);
  // The kept list behind it: all active components (kind 0) or those of one kind bit.
  const std::vector<Component*>& activeList(unsigned kind);

  Program& program_;
  std::unique_ptr<Scene> scene_;
  std::string pendingScene_;
  bool hasPendingScene_ = false;
  std::string lastLoadError_;
  // The scene being prepared: its name, the frame that asked, the scene once read, and whether
  // the passes still have work for it.
  std::string preparingName_;
  uint64_t preparingSince_ = 0;
  std::unique_ptr<Scene> prepared_;
  bool preparing_ = false;
  int prepareStep_ = 0;
  // A scene change waits while its scene is prepared, counting the frames it waited.
  bool changeWaiting_ = false;
  int changeWaited_ = 0;
  InputTracker tracker_;
  InputState input_;
  std::vector<std::unique_ptr<FramePass>> passes_;
  bool passesMade_ = false;
  unsigned feederKind_ = 0;  // the loop's own lists: components that feed input,
  unsigned frameKind_ = 0, lateKind_ = 0, physicsKind_ = 0;  // and those with each step
  std::vector<Component*> all_;
  std::unordered_map<const Component*, InputFeeder*> feeders_;
  unsigned long walkedVersion_ = 0;
  const Scene* walkedScene_ = nullptr;
  // Active lists as of the scene's structure and shown versions and the switches made so far.
  struct ActiveList {
    bool valid = false;
    unsigned long epoch = 0, structure = 0, shown = 0;
    std::vector<Component*> list;
  };
  std::vector<ActiveList> activeLists_;
  unsigned long activityEpoch_ = 0;  // moves on with every switch and every scene start
  double dt_ = 0, realDt_ = 0, time_ = 0, physicsAccumulator_ = 0;
  float timeScale_ = 1;
  uint64_t frame_ = 0;
  int width_ = 1280, height_ = 720;
  int nextWidth_ = 1280, nextHeight_ = 720;
  bool rendering_ = false;
  bool quit_ = false;
  bool pendingStarts_ = false;
  size_t componentErrors_ = 0;
  std::vector<WorldReport> reports_;
  // The frame's working lists, kept so that a steady frame allocates nothing.
  std::vector<Component*> frameComps_, physicsComps_, receivers_, feederComps_, drawComps_;
  std::vector<InputEvent> fed_;
  std::vector<ScreenLayer*> layers_;
  ScreenLayerTake layerTake_;
  std::vector<int> layerFingers_;  // touches a screen layer took, until they end
  bool layerMouse_ = false;        // the mouse button a screen layer took, until it is released
};

}  // namespace zb
