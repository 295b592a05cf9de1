// Text resolution (yazi cozunurluk), corner label: "Hello World!" near the bottom-right corner.
// The corner label `yazicozunurluk`: draws "Hello World!" near the bottom-right corner of the
// screen size it saw when it started.
#pragma once

#include "platform/core/math.h"
#include "platform/runtime/component.h"

namespace zb {

// The label's GUI rectangle (origin top-left) for a screen size captured as (x = W, y = H).
Rect cornerLabelRect(Vec2 screenResolution);

// Kept apart from the text sizing of the same name by its namespace.
namespace corner_label {

class yazicozunurluk : public Component {
  ZB_COMPONENT_NAMED(yazicozunurluk, "corner_label::yazicozunurluk")
 public:
  Vec2 screenResolution;  // W and H at start; later size changes are not followed

  void describe(Fields& f) override { f.field("screenResolution", screenResolution); }
  void start() override;
  void gui(Gui& g) override;
};

}  // namespace corner_label
}  // namespace zb
