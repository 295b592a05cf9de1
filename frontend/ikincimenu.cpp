/*
 * Polls the object's own image each frame and turns a press into a scene load; only the phone
 * branch uses banergizle.
 */
#include "frontend/ikincimenu.h"

#include "frontend/screen_input.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

void ikincimenu::describe(Fields& f) { f.field("banergizle", banergizle); }

void ikincimenu::frame() {
  auto* img = object().get<OverlayImage>();
  if (isPhone(rt().platform())) {
    // Several new touches in one frame still load the scene once.
    if (touchesBeganOn(*this, img) == 0) return;
    if (banergizle) banergizle->setShown(true);
    rt().loadScene("anasayfa");
  } else if (mousePressedOn(*this, img)) {
    rt().loadScene("anasayfa");
  }
}

}  // namespace zb
