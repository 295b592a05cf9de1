// Registers the game cameras and the camera effects under their scene names.
#pragma once

namespace zb {
class Registry;
void registerCameraComponents(Registry& r);
}  // namespace zb
