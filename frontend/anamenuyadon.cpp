/*
 * Each frame asks the press helpers whether this object's overlay image was hit, and changes scene
 * if it was.
 */
#include "frontend/anamenuyadon.h"

#include "frontend/screen_input.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

void anamenuyadon::frame() {
  auto* img = object().get<OverlayImage>();
  bool pressed = isPhone(rt().platform()) ? touchesBeganOn(*this, img) > 0 : mousePressedOn(*this, img);
  if (pressed) rt().loadScene("main_menu");
}

}  // namespace zb
