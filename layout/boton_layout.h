// The in-level layout roles (driving controls, clock, pause, camera and exit buttons, result
// panel) and their rules; BotonesResultado places its image by them when it starts.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/runtime/fields.h"

namespace zb {

enum class Boton : int {
  menu = 0,
  repetir,
  siguiente,
  kutu,
  yildiz,
  gaz,
  fren,
  vites,
  timer,
  pause,
  cameraa,
  elfreni,
  cikis
};

// The member names as scene files write them, for f.field("tipoBoton", tipoBoton, botonNames()).
const std::vector<EnumName>& botonNames();

// Places `rect` for a screen of W x H by the rule of `role`; a role outside 0..12 returns false and
// leaves `rect` as it was.
bool placeBoton(int role, int W, int H, Rect& rect);

}  // namespace zb
