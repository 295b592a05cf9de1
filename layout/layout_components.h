// Registers the layout components (the per-frame menu and level-select placers) for scene files.
#pragma once

namespace zb {

class Registry;

void registerLayoutComponents(Registry& r);

}  // namespace zb
