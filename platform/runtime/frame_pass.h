// What a platform part adds to the frame loop: the renderer's 3D scene and camera effects, the
// overlay images and texts, the GUI pass, the screen layers on top. The runtime makes one of each
// registered pass per run and hands it, in its place in the frame, the active components that
// belong to it; it knows nothing of what they draw.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"

namespace zb {

class Component;
class Scene;

// One line of --dump-overlays.
struct OverlayDumpLine {
  std::string path;
  Rect rect;          // drawn rectangle in screen pixels, origin bottom-left
  std::string what;   // picture name, or the text in quotes
};

// Step 7 of a frame, as each pass sees it.
struct FrameDrawStep {
  bool drawn = false;  // the frame is drawn (a window, or a headless run that takes a screenshot)
  bool held = false;   // a screen layer holds the scene: it is only drawn, none of its code runs
};

class FramePass {
 public:
  virtual ~FramePass() = default;
  // Asked once per component, when the loop first meets it after it joined the scene: whether it
  // belongs in this pass's list. Afterwards the component is sorted by the answer, never cast.
  virtual bool wants(const Component& c) const { return false; }
  // Step 1 of every frame, before any component runs.
  virtual void beginFrame() {}
  // A new scene has replaced the old one; what the pass held for the old one's input ends.
  virtual void sceneStarted() {}
  // The pass's turn in step 7, in registration order: the frame's active components of its
  // list, in scene order.
  virtual void run(const FrameDrawStep& step, const std::vector<Component*>& mine) {}
  // A scene about to start is being prepared (Runtime::prepareScene): one slice of getting
  // ready to draw it, after this frame's drawing, with the components of this pass's list that
  // will be active when it starts. `step` counts the calls from 0. True while there is more to
  // do; each call must fit in a frame. The scene may still be dropped unstarted.
  virtual bool prepare(const Scene& next, const std::vector<Component*>& mine, int step) { return false; }
  // Its lines for --dump-overlays, as drawn this frame.
  virtual void dump(const std::vector<Component*>& mine, std::vector<OverlayDumpLine>& out) {}
  // A text field of the pass has the keyboard (the desktop's keys then type, not drive).
  virtual bool wantsKeyboard() const { return false; }
};

}  // namespace zb
