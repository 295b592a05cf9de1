// The level-select layout roles: a grid of twenty level buttons and the next button, a star strip
// under each level button, and the advertisement image; f_mainmenu_dizayn places by them.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/runtime/fields.h"

namespace zb {

enum class level : int {
  l1 = 0, l2, l3, l4, l5, l6, l7, l8, l9, l10, l11, l12, l13, l14, l15, l16, l17, l18, l19, l20,
  lsonraki,  // 20
  reklam,    // 21
  y1, y2, y3, y4, y5, y6, y7, y8, y9, y10, y11, y12, y13, y14, y15, y16, y17, y18, y19, y20,  // 22..41
};

const std::vector<EnumName>& levelNames();

// The images of the grid: level buttons l1..l20 and lsonraki are numbered 0..20 in reading order
// (three rows of seven, from the top left), star strips y1..y20 0..19 under their buttons.
enum class GridImage { button, stars };

// Places one grid image for a screen of W x H; false (rect unchanged) for a number off the grid.
bool placeGridImage(GridImage kind, int index, int W, int H, Rect& rect);

// Places `rect` by a `level` role; false (rect unchanged) for a value outside the enumeration.
bool placeLevel(int role, int W, int H, Rect& rect);

}  // namespace zb
