// The base of a scenery reflection for water or glass, switched by the graphics quality.
// The base of a scenery reflection for water or glass, which the quality switch turns on and off.
// No level has water or glass yet, so nothing derives from it and the link stays empty.
#pragma once

#include "platform/runtime/component.h"

namespace zb {

class ReflectionGenerator : public Component {
  ZB_COMPONENT(ReflectionGenerator)
};

}  // namespace zb
