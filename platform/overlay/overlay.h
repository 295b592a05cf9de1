// Overlay images and texts: pictures and texts drawn in screen space over the 3D view.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/render/picture.h"
#include "platform/runtime/component.h"

namespace zb {

// A picture placed by an anchor (fractions of the screen) and a pixel rectangle, origin at the
// bottom-left corner, y up. Touches are tested against the drawn rectangle.
class OverlayImage : public Component {
  ZB_COMPONENT(OverlayImage)
 public:
  Vec2 anchor;                  // (0, 0) bottom-left .. (1, 1) top-right
  Rect rect{0, 0, 100, 100};    // x, y, width, height in pixels, from the anchor point
  Color tint{1, 1, 1, 1};
  PictureRef picture;           // none draws nothing
  bool imageEnabled = true;     // the image's own switch, apart from its object's
  float depth = 0;              // larger depth draws further back

  void describe(Fields& f) override;
  // The rectangle as drawn on the current screen.
  Rect drawnRect() const;
  // Whether a screen point (pixels, origin bottom-left) lies on the drawn rectangle. A hidden
  // object or a switched-off image is never hit.
  bool hitTest(Vec2 point) const;
  bool drawn() const;
  void setAlpha(float a) { tint.a = a; }
};

// A text placed at a position in fractions of the screen, with a font size in pixels.
class OverlayText : public Component {
  ZB_COMPONENT(OverlayText)
 public:
  std::string text;
  int fontSize = 24;
  Vec2 position{0.5f, 0.5f};  // fractions of the screen, origin bottom-left
  float depth = 0;
  Color color{1, 1, 1, 1};
  int alignment = 1;  // 0 left, 1 centre, 2 right
  bool textEnabled = true;

  void describe(Fields& f) override;
  bool drawn() const;
  Vec2 pixelPosition() const;
};

}  // namespace zb
