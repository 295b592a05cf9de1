/*
 * Resizes the text on its own object each frame; one object, picked by name, also has its position
 * and depth rewritten.
 */
#include "layout/centering/text_sizing.yazicozunurluk.h"

#include "layout/layout_rule.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

int textFontSize(int W) { return static_cast<int>(fdiv(W, 800.0f) * 22.0f); }

// Dividing by the screen size again leaves fractions, about (0.5, 0.699) whatever the size.
Vec2 resultLabelPosition(int W, int H) {
  return {fdiv(W, 2.0f) / static_cast<float>(W), fdiv(H, 1.43f) / static_cast<float>(H)};
}

namespace text_sizing {

void yazicozunurluk::frame() {
  auto* text = object().get<OverlayText>();
  if (!text) return;
  text->fontSize = textFontSize(rt().width());
  // Renaming this object in a scene would leave its position and depth as set elsewhere.
  if (object().name() == "ResultLabel") {
    text->position = resultLabelPosition(rt().width(), rt().height());
    text->depth = 0;
  }
}

}  // namespace text_sizing
}  // namespace zb
