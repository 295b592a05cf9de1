#include "layout/boton_layout.h"

#include <iterator>

#include "layout/layout_rule.h"

namespace zb {

namespace {

// Width, height, x, y per role, in Boton order. The result buttons' x and y are all-integer, so
// they truncate on odd screens; every height but the box's follows W, so those images keep their shape.
constexpr LayoutRule kRules[] = {
  /* menu      */ {ZB_TERM(fdiv(W, 6.5f)), ZB_TERM(fdiv(W, 6.5f)), ZB_TERM(W / 2 - W / 4), ZB_TERM(H / 2 - H / 4)},
  /* repetir   */ {ZB_TERM(fdiv(W, 6.5f)), ZB_TERM(fdiv(W, 6.5f)), ZB_TERM(W / 2 - W / 15), ZB_TERM(H / 2 - H / 4)},
  /* siguiente */ {ZB_TERM(fdiv(W, 6.5f)), ZB_TERM(fdiv(W, 6.5f)), ZB_TERM(W / 2 + W / 9), ZB_TERM(H / 2 - H / 4)},
  /* kutu      */ {ZB_TERM(fdiv(W, 1.7f)), ZB_TERM(fdiv(H, 1.5f)), ZB_TERM(W / 2 - fdiv(W, 3.5f)), ZB_TERM(fdiv(H, 5.0f))},
  /* yildiz    */ {ZB_TERM(fdiv(W, 3.5f)), ZB_TERM(fdiv(W, 11.0f)), ZB_TERM(W / 2 - fdiv(W, 7.5f)), ZB_TERM(H / 2 + fdiv(H, 25.0f))},
  /* gaz       */ {ZB_TERM(fdiv(W, 8.5f)), ZB_TERM(fdiv(W, 5.0f)), ZB_TERM(W - fdiv(W, 6.7f)), ZB_TERM(0)},
  /* fren      */ {ZB_TERM(fdiv(W, 8.5f)), ZB_TERM(fdiv(W, 7.0f)), ZB_TERM(W - fdiv(W, 3.2f)), ZB_TERM(0)},
  /* vites     */ {ZB_TERM(fdiv(W, 6.7f)), ZB_TERM(fdiv(W, 7.0f)), ZB_TERM(W - fdiv(W, 6.7f)), ZB_TERM(H - fdiv(H, 1.7f))},
  /* timer     */ {ZB_TERM(fdiv(W, 10.0f)), ZB_TERM(fdiv(W, 12.0f)), ZB_TERM(-fdiv(W, 34.0f)), ZB_TERM(-fdiv(H, 14.0f))},
  /* pause     */ {ZB_TERM(fdiv(W, 12.5f)), ZB_TERM(fdiv(W, 12.5f)), ZB_TERM(2), ZB_TERM(H - fdiv(W, 12.0f))},
  /* cameraa   */ {ZB_TERM(fdiv(W, 12.0f)), ZB_TERM(fdiv(W, 12.0f)), ZB_TERM(2), ZB_TERM(H - fdiv(H, 3.5f))},
  /* elfreni   */ {ZB_TERM(fdiv(W, 4.5f)), ZB_TERM(fdiv(W, 5.0f)), ZB_TERM(W - fdiv(W, 4.5f)), ZB_TERM(H - fdiv(H, 1.65f))},
  /* cikis     */ {ZB_TERM(fdiv(W, 12.0f)), ZB_TERM(fdiv(W, 12.0f)), ZB_TERM(2), ZB_TERM(H - fdiv(H, 3.5f))},
};
static_assert(std::size(kRules) == static_cast<size_t>(Boton::cikis) + 1, "one rule per role");

}  // namespace

const std::vector<EnumName>& botonNames() {
  static const std::vector<EnumName> names = {
    {"menu", 0}, {"repetir", 1}, {"siguiente", 2}, {"kutu", 3}, {"yildiz", 4}, {"gaz", 5}, {"fren", 6},
    {"vites", 7}, {"timer", 8}, {"pause", 9}, {"cameraa", 10}, {"elfreni", 11}, {"cikis", 12},
  };
  return names;
}

bool placeBoton(int role, int W, int H, Rect& rect) {
  if (role < 0 || role >= static_cast<int>(std::size(kRules))) return false;
  applyRule(kRules[role], W, H, rect);
  return true;
}

}  // namespace zb
