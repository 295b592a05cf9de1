// The platform's parts put together for the runtime: the components scene files name (overlay,
// rendering), the frame passes in frame order (downloads, 3D render and camera effects, overlay,
// GUI pass, screen layers) and the scene file reader. Physics registers its own components.
#pragma once

namespace zb {

class Registry;

void registerPlatformComponents(Registry& r);

}  // namespace zb
