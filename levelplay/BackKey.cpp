#include "levelplay/BackKey.h"

#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

void BackKey::describe(Fields& f) {
  f.field("scene", scene);
  f.field("banergizle", banergizle);
}

void BackKey::frame() {
  if (!rt().input().backPressed() || scene.empty()) return;
  if (banergizle) banergizle->setShown(true);
  // Free drive may be paused: the time scale would otherwise stay 0 on the next screen.
  rt().setTimeScale(1);
  rt().loadScene(scene);
}

}  // namespace zb
