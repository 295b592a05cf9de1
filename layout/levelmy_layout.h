// The main-menu layout roles: the level grid as on the level-select screen (no advertisement
// image) and the home-screen images; mainmenu_dizayn places by them.
#pragma once

#include <optional>
#include <vector>

#include "layout/level_layout.h"
#include "platform/core/math.h"
#include "platform/runtime/fields.h"

namespace zb {

enum class levelmy : int {
  l1 = 0, l2, l3, l4, l5, l6, l7, l8, l9, l10, l11, l12, l13, l14, l15, l16, l17, l18, l19, l20,
  lsonraki,  // 20
  y1, y2, y3, y4, y5, y6, y7, y8, y9, y10, y11, y12, y13, y14, y15, y16, y17, y18, y19, y20,  // 21..40
  anasayfaekran,  // 41, the home-screen background
  start,
  free,
  more,
  exit,
  policy,  // 46
  ayarlar,  // 47, the settings gear, beside the exit button
};

const std::vector<EnumName>& levelmyNames();

// The `level` role of the same name as a grid role (y1 is 21 here, 22 there); none for the
// home-screen roles and values outside the enumeration.
std::optional<level> sameNamedLevel(int role);

// Places `rect` by a `levelmy` role; false (rect unchanged) for a value outside the enumeration.
bool placeLevelmy(int role, int W, int H, Rect& rect);

}  // namespace zb
