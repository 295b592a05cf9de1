#include "layout/levelmy_layout.h"

#include <iterator>

#include "layout/layout_rule.h"

namespace zb {

namespace {

constexpr int kFirstHome = static_cast<int>(levelmy::anasayfaekran);

// Width, height, x, y per home-screen role, from anasayfaekran on. The background is full height,
// 1 + 1/1.8 times as wide, and right-aligned by the width it has just been given; the menu column
// takes its size from H; the policy image is all integer arithmetic.
constexpr LayoutRule kHomeRules[] = {
  /* anasayfaekran */ {ZB_TERM(H + fdiv(H, 1.8f)), ZB_TERM(H), ZB_TERM(W - cw), ZB_TERM(0)},
  /* start         */ {ZB_TERM(fdiv(H, 2.4f)), ZB_TERM(fdiv(H, 8.42f)), ZB_TERM(fdiv(W, 40.0f)), ZB_TERM(fdiv(H, 1.4f))},
  /* free          */ {ZB_TERM(fdiv(H, 2.4f)), ZB_TERM(fdiv(H, 8.42f)), ZB_TERM(fdiv(W, 40.0f)), ZB_TERM(fdiv(H, 1.75f))},
  /* more          */ {ZB_TERM(fdiv(H, 2.4f)), ZB_TERM(fdiv(H, 8.42f)), ZB_TERM(fdiv(W, 40.0f)), ZB_TERM(fdiv(H, 2.32f))},
  /* exit          */ {ZB_TERM(fdiv(H, 2.4f)), ZB_TERM(fdiv(H, 8.42f)), ZB_TERM(fdiv(W, 40.0f)), ZB_TERM(fdiv(H, 3.5f))},
  /* policy        */ {ZB_TERM(H / 5), ZB_TERM(H / 20), ZB_TERM(5), ZB_TERM(H - H / 20 - 5)},
  // The gear: as high as the menu's buttons and square, a little right of the column's bottom one.
  /* ayarlar       */ {ZB_TERM(fdiv(H, 8.42f)), ZB_TERM(fdiv(H, 8.42f)), ZB_TERM(fdiv(W, 40.0f) + fdiv(H, 2.4f) + fdiv(H, 40.0f)), ZB_TERM(fdiv(H, 3.5f))},
};
static_assert(std::size(kHomeRules) == static_cast<size_t>(levelmy::ayarlar) - kFirstHome + 1,
              "one rule per home-screen role");

}  // namespace

const std::vector<EnumName>& levelmyNames() {
  static const std::vector<EnumName> names = {
    {"l1", 0},   {"l2", 1},   {"l3", 2},   {"l4", 3},   {"l5", 4},   {"l6", 5},   {"l7", 6},
    {"l8", 7},   {"l9", 8},   {"l10", 9},  {"l11", 10}, {"l12", 11}, {"l13", 12}, {"l14", 13},
    {"l15", 14}, {"l16", 15}, {"l17", 16}, {"l18", 17}, {"l19", 18}, {"l20", 19}, {"lsonraki", 20},
    {"y1", 21},  {"y2", 22},  {"y3", 23},  {"y4", 24},  {"y5", 25},  {"y6", 26},  {"y7", 27},
    {"y8", 28},  {"y9", 29},  {"y10", 30}, {"y11", 31}, {"y12", 32}, {"y13", 33}, {"y14", 34},
    {"y15", 35}, {"y16", 36}, {"y17", 37}, {"y18", 38}, {"y19", 39}, {"y20", 40},
    {"anasayfaekran", 41}, {"start", 42}, {"free", 43}, {"more", 44}, {"exit", 45}, {"policy", 46},
    {"ayarlar", 47},
  };
  return names;
}

std::optional<level> sameNamedLevel(int role) {
  // Without reklam between them, the star roles come one value earlier here than in `level`.
  if (role >= static_cast<int>(levelmy::l1) && role <= static_cast<int>(levelmy::lsonraki))
    return static_cast<level>(role);
  if (role >= static_cast<int>(levelmy::y1) && role <= static_cast<int>(levelmy::y20))
    return static_cast<level>(role - static_cast<int>(levelmy::y1) + static_cast<int>(level::y1));
  return std::nullopt;
}

bool placeLevelmy(int role, int W, int H, Rect& rect) {
  if (std::optional<level> grid = sameNamedLevel(role))
    return placeLevel(static_cast<int>(*grid), W, H, rect);
  if (role < kFirstHome || role > static_cast<int>(levelmy::ayarlar)) return false;
  applyRule(kHomeRules[role - kFirstHome], W, H, rect);
  return true;
}

}  // namespace zb
