// Screen layers: what is drawn over every scene and sees each frame's input before the scene does
// (the advertising SDK's full-screen advert and banner, which outlive the scene that asked for them).
#pragma once

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/render/graphics.h"

namespace zb {

// One picture or text a layer draws, origin bottom-left; `name` stands in for an object path in
// overlay dumps.
struct ScreenLayerDraw {
  std::string name;
  OverlayDraw draw;
};

// What the layers take from this frame's input; the scene sees only the rest.
struct ScreenLayerTake {
  bool everything = false;   // every touch, the mouse and the keys (a full-screen advert)
  std::vector<int> fingers;  // touches that began on a layer; each stays taken until it ends
  bool mouse = false;        // a mouse press that went down on a layer, until it is released
  // With `everything`: the scene stands still this frame (no game time, steps, starts, tasks or
  // scene change) and is only drawn, as a phone app is paused while another screen covers it.
  bool holdScene = false;
};

class ScreenLayer {
 public:
  virtual ~ScreenLayer() = default;
  // Once per frame, before any component runs: the input as it came in, the screen size and the
  // frame's real (unscaled) step.
  virtual void frame(const InputState& input, int width, int height, double realDt,
                     ScreenLayerTake& take) = 0;
  // What the layer shows this frame, back to front, drawn after the GUI pass.
  virtual void draw(int width, int height, std::vector<ScreenLayerDraw>& out) = 0;
};

}  // namespace zb
