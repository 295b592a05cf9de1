// The renderer's frame pass: the 3D scene from the MeshRenderer, TextMesh and Light components,
// seen by the first active Camera, then the camera's after-render effects.
#pragma once

#include <memory>

#include "platform/runtime/frame_pass.h"

namespace zb {

class Runtime;

// Starts the frame's drawing, so it comes first among the passes that draw.
std::unique_ptr<FramePass> makeRenderPass(Runtime& rt);

}  // namespace zb
