/*
 * The size stored in start() is what gui() later turns into the label's rectangle.
 */
#include "layout/centering/corner_label.yazicozunurluk.h"

#include "platform/gui/gui.h"
#include "platform/runtime/runtime.h"

namespace zb {

// At 1280 x 720 this gives x 1170, y 690: 10 pixels free on the right and below.
Rect cornerLabelRect(Vec2 s) { return {s.x - 110.0f, s.y - 30.0f, 100, 20}; }

namespace corner_label {

void yazicozunurluk::start() {
  screenResolution = {static_cast<float>(rt().width()), static_cast<float>(rt().height())};
}

void yazicozunurluk::gui(Gui& g) { g.label(cornerLabelRect(screenResolution), "Hello World!"); }

}  // namespace corner_label
}  // namespace zb
