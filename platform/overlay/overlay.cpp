/*
 * Lists the fields of overlay images and texts and works out where each lies in pixels. The
 * runtime's screen size is read at each call and nothing is cached, so a resize takes effect at
 * the next one.
 */
#include "platform/overlay/overlay.h"

#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

void OverlayImage::describe(Fields& f) {
  f.field("anchor", anchor);
  f.field("rect", rect);
  f.field("tint", tint);
  f.field("picture", picture);
  f.field("imageEnabled", imageEnabled);
  f.field("depth", depth);
}

Rect OverlayImage::drawnRect() const {
  // On an 800 by 480 screen, anchor (0.5, 0) with rect (-50, 20, 100, 40) gives (350, 20, 100,
  // 40): only the anchor scales with the screen.
  float w = static_cast<float>(rt().width()), h = static_cast<float>(rt().height());
  return {anchor.x * w + rect.x, anchor.y * h + rect.y, rect.width, rect.height};
}

bool OverlayImage::drawn() const { return imageEnabled && active(); }

bool OverlayImage::hitTest(Vec2 point) const { return drawn() && drawnRect().contains(point); }

void OverlayText::describe(Fields& f) {
  f.field("text", text);
  f.field("fontSize", fontSize);
  f.field("position", position);
  f.field("depth", depth);
  f.field("color", color);
  f.enumeration("alignment", alignment, {{"left", 0}, {"center", 1}, {"right", 2}});
  f.field("textEnabled", textEnabled);
}

bool OverlayText::drawn() const { return textEnabled && active() && !text.empty(); }

Vec2 OverlayText::pixelPosition() const {
  return {position.x * static_cast<float>(rt().width()), position.y * static_cast<float>(rt().height())};
}

}  // namespace zb
