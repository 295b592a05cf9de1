// Registers the sound components (the truck's engine, tyres and crashes) under their scene names.
#pragma once

namespace zb {
class Registry;
void registerSoundComponents(Registry& r);
}  // namespace zb
