#include "driving/elfreni.h"

#include "layout/hud_layout.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

void elfreni::describe(Fields& f) {
  f.field("elfrenion", elfrenion);
  f.field("elfrenioff", elfrenioff);
  f.field("far", far);
  f.field("placeFar", placeFar);
}

void elfreni::placeMark() {
  int W = rt().width(), H = rt().height();
  placedW_ = W;
  placedH_ = H;
  OverlayText* mark = placeFar && far ? far->get<OverlayText>() : nullptr;
  if (!mark || W <= 0 || H <= 0) return;
  Rect r = hudLayout(W, H).lamp;
  Vec2 c = r.center();
  mark->position = {c.x / static_cast<float>(W), c.y / static_cast<float>(H)};
  mark->fontSize = static_cast<int>(r.height);
}

void elfreni::frame() {
  if (rt().width() != placedW_ || rt().height() != placedH_) placeMark();
  auto* img = object().get<OverlayImage>();
  if (!img) return;
  // Touches that miss change nothing; when several qualify, the last one decides. A touch that
  // begins here and ends elsewhere leaves the handbrake lamp on.
  for (const Touch& t : rt().input().touches) {
    if (!img->hitTest(t.position)) continue;
    if (t.phase == TouchPhase::Began) {
      if (elfrenion) img->picture = elfrenion;
      if (far) far->setShown(true);
    } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      // A finger the system took (a gesture, the app leaving) lets go as one that lifted: the
      // handbrake is released then, and the lamp must not say otherwise.
      if (elfrenioff) img->picture = elfrenioff;
      if (far) far->setShown(false);
    }
  }
}

}  // namespace zb
