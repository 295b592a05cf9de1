/*
 * Applies the levelmy table to the object's own image every frame, ignoring a failed placement.
 */
#include "layout/mainmenu_dizayn.h"

#include "layout/layout_rule.h"

namespace zb {

void mainmenu_dizayn::frame() { placeOwnImage(*this, static_cast<int>(tipoBoton), placeLevelmy); }

}  // namespace zb
