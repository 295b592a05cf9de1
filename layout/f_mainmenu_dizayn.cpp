/*
 * Hands the role's number and placeLevel to placeOwnImage every frame.
 */
#include "layout/f_mainmenu_dizayn.h"

#include "layout/layout_rule.h"

namespace zb {

void f_mainmenu_dizayn::frame() { placeOwnImage(*this, static_cast<int>(tipoBoton), placeLevel); }

}  // namespace zb
