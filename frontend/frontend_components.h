// Registers the frontend components under their scene names.
#pragma once

namespace zb {
class Registry;
void registerFrontendComponents(Registry& r);
}  // namespace zb
