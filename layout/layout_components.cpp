/*
 * Adds each layout component type to the given registry by template argument; a new type needs its
 * own line here.
 */
#include "layout/layout_components.h"

#include "layout/HudText.h"
#include "layout/f_mainmenu_dizayn.h"
#include "layout/mainmenu_dizayn.h"
#include "platform/runtime/registry.h"

namespace zb {

void registerLayoutComponents(Registry& r) {
  r.add<f_mainmenu_dizayn>();
  r.add<mainmenu_dizayn>();
  r.add<HudText>();
}

}  // namespace zb
