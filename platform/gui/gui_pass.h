// The immediate-mode GUI pass as a frame pass: every active component's gui() entry point, by GUI
// depth, over the overlay; buttons answer here whether the frame is drawn or not.
#pragma once

#include <memory>

#include "platform/runtime/frame_pass.h"

namespace zb {

class Runtime;

std::unique_ptr<FramePass> makeGuiPass(Runtime& rt);

}  // namespace zb
