#include "driving/camera/CameraSwitch.h"

#include "driving/camera/CameraRig.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

void CameraSwitch::describe(Fields& f) {
  f.field("button", button);
  f.field("rig", rig);
  f.field("key", key);
}

void CameraSwitch::start() {
  if (!rig) rig = object().get<CameraRig>();
}

bool CameraSwitch::pressed() const {
  const InputState& in = rt().input();
  // Keys come only from the desktop runner, whatever platform it plays.
  if (!key.empty() && in.keyDown(key)) return true;
  const OverlayImage* img = button ? button->get<OverlayImage>() : nullptr;
  if (!img) return false;
  for (const Touch& t : in.touches)
    if (t.phase == TouchPhase::Began && img->hitTest(t.position)) return true;
  // Off the phones the mouse also works; on a phone the mouse already arrives as finger 0.
  if (!isPhone(rt().platform()) && in.mouseWentDown[0] && img->hitTest(in.mousePosition)) return true;
  return false;
}

void CameraSwitch::frame() {
  // One step a frame, however many fingers land on the button together.
  if (rig && pressed()) rig->nextMode();
}

}  // namespace zb
