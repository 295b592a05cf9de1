// A level's task line over the road, sized to the screen and kept clear of the controls.
// A level's line of text over the road (the task): its font grows with the screen height, and
// shrinks where the line would reach a control beside it, so it never lies over one.
#pragma once

#include "platform/core/math.h"
#include "platform/runtime/component.h"

namespace zb {

class HudText : public Component {
  ZB_COMPONENT(HudText)
 public:
  int fontSizeAt720 = 26;  // the font size on a screen 720 pixels high, and on lower ones

  void describe(Fields& f) override;
  void frame() override;
};

// The font size for a line centred at `centre` (screen pixels, origin bottom-left) that measures
// `widthAtFont` at `font`: as large as `font`, yet clear of every rectangle in `controls` that
// shares its band of height, with `gap` pixels to spare.
int hudTextFontSize(int font, float widthAtFont, Vec2 centre, const Rect* controls, int count, float gap);

}  // namespace zb
