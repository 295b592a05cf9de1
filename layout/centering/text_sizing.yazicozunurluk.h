// Text resolution (yazi cozunurluk), text sizing: font size follows the screen width.
// The text sizing `yazicozunurluk`: scales its overlay text's font size with the screen width and
// puts a level's result text at its fixed place.
#pragma once

#include "platform/core/math.h"
#include "platform/runtime/component.h"

namespace zb {

// Integer part of (W/800.0) x 22.0: 22 at 800 wide, 35 at 1280, 52 at 1920.
int textFontSize(int W);
// The result text's place in fractions of the screen: the horizontal centre, 1/1.43 of the height.
Vec2 resultLabelPosition(int W, int H);

// Kept apart from the corner label of the same name by its namespace.
namespace text_sizing {

class yazicozunurluk : public Component {
  ZB_COMPONENT_NAMED(yazicozunurluk, "text_sizing::yazicozunurluk")
 public:
  void frame() override;
};

}  // namespace text_sizing
}  // namespace zb
