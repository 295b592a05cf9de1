// The overlay's frame passes: the shown OverlayImage and OverlayText components by depth, over the
// 3D view; and, last of all, the program's screen layers, which end the frame's drawing.
#pragma once

#include <memory>

#include "platform/runtime/frame_pass.h"

namespace zb {

class Runtime;

std::unique_ptr<FramePass> makeOverlayPass(Runtime& rt);
std::unique_ptr<FramePass> makeScreenLayerPass(Runtime& rt);

}  // namespace zb
