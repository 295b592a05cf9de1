/*
 * Turns a level role into a rectangle. placeLevel sorts the role into button, advertisement or
 * star strip; grid roles become an index, which placeGridImage splits into row and column to build
 * a rule from the shared tables, and applyRule writes the result. The functions keep no state
 * between calls, so they can be called in any order.
 */
#include "layout/level_layout.h"

#include "layout/layout_rule.h"

namespace zb {

namespace {

constexpr int kColumns = 7;
constexpr int kButtons = 21;  // l1..l20, then lsonraki in the last cell
constexpr int kStars = 20;    // y1..y20; the next button has none

// Every grid term is float: W/2.0 keeps the half pixel of an odd width.
constexpr LayoutTerm kGridWidth = ZB_TERM(fdiv(W, 13.0f));
// Same formula as the width, so buttons are square and their height follows W, not H.
constexpr LayoutTerm kButtonHeight = ZB_TERM(fdiv(W, 13.0f));
constexpr LayoutTerm kStarsHeight = ZB_TERM(fdiv(W, 35.0f));

// Neighbouring columns stand about 0.12 W apart, more than the W/13 image width: at W = 1300 that
// is roughly 156 pixels against 100.
constexpr LayoutTerm kColumnX[kColumns] = {
  ZB_TERM(fdiv(W, 2.0f) - fdiv(W, 1.8f)),
  ZB_TERM(fdiv(W, 2.0f) - fdiv(W, 2.32f)),
  ZB_TERM(fdiv(W, 2.0f) - fdiv(W, 3.2f)),
  ZB_TERM(fdiv(W, 2.0f) - fdiv(W, 5.25f)),
  ZB_TERM(fdiv(W, 2.0f) - fdiv(W, 14.5f)),
  ZB_TERM(fdiv(W, 2.0f) + fdiv(W, 20.3f)),
  ZB_TERM(fdiv(W, 2.0f) + fdiv(W, 5.9f)),
};

// Top row first; each star row sits just below its button row.
constexpr LayoutTerm kButtonRowY[] = {
  ZB_TERM(fdiv(H, 2.0f) + fdiv(H, 1.9f)),
  ZB_TERM(fdiv(H, 2.0f) + fdiv(H, 3.7f)),
  ZB_TERM(fdiv(H, 2.0f) + fdiv(H, 60.0f)),
};
constexpr LayoutTerm kStarsRowY[] = {
  ZB_TERM(fdiv(H, 2.0f) + fdiv(H, 2.21f)),
  ZB_TERM(fdiv(H, 2.0f) + fdiv(H, 5.0f)),
  ZB_TERM(fdiv(H, 2.0f) - fdiv(H, 16.5f)),
};

constexpr LayoutRule kReklam = {ZB_TERM(fdiv(W, 1.5f)), ZB_TERM(fdiv(W, 13.0f)), ZB_TERM(fdiv(W, 28.0f)),
                                ZB_TERM(H - fdiv(H, 1.5f))};

// Subtracted from a star role to get its strip number: y1 (22) becomes 0 and y20 (41) becomes 19.
constexpr int kFirstStars = static_cast<int>(level::y1);

}  // namespace

// The numbers are written by hand and must equal the enumerators of level; the list is built once,
// on the first call.
const std::vector<EnumName>& levelNames() {
  static const std::vector<EnumName> names = {
    {"l1", 0},   {"l2", 1},   {"l3", 2},   {"l4", 3},   {"l5", 4},   {"l6", 5},   {"l7", 6},
    {"l8", 7},   {"l9", 8},   {"l10", 9},  {"l11", 10}, {"l12", 11}, {"l13", 12}, {"l14", 13},
    {"l15", 14}, {"l16", 15}, {"l17", 16}, {"l18", 17}, {"l19", 18}, {"l20", 19}, {"lsonraki", 20},
    {"reklam", 21},
    {"y1", 22},  {"y2", 23},  {"y3", 24},  {"y4", 25},  {"y5", 26},  {"y6", 27},  {"y7", 28},
    {"y8", 29},  {"y9", 30},  {"y10", 31}, {"y11", 32}, {"y12", 33}, {"y13", 34}, {"y14", 35},
    {"y15", 36}, {"y16", 37}, {"y17", 38}, {"y18", 39}, {"y19", 40}, {"y20", 41},
  };
  return names;
}

bool placeGridImage(GridImage kind, int index, int W, int H, Rect& rect) {
  bool button = kind == GridImage::button;
  // Keeps the table lookups below in bounds: the last button, 20, is row 2, column 6, and the last
  // strip, 19, is row 2, column 5.
  if (index < 0 || index >= (button ? kButtons : kStars)) return false;
  // Index 9 (l10) gives row 1, column 2: the third cell of the middle row.
  int row = index / kColumns, column = index % kColumns;
  LayoutRule rule = {kGridWidth, button ? kButtonHeight : kStarsHeight, kColumnX[column],
                     button ? kButtonRowY[row] : kStarsRowY[row]};
  applyRule(rule, W, H, rect);
  return true;
}

bool placeLevel(int role, int W, int H, Rect& rect) {
  if (role >= static_cast<int>(level::l1) && role <= static_cast<int>(level::lsonraki))
    return placeGridImage(GridImage::button, role, W, H, rect);
  if (role == static_cast<int>(level::reklam)) {
    applyRule(kReklam, W, H, rect);
    return true;
  }
  if (role >= kFirstStars && role <= static_cast<int>(level::y20))
    return placeGridImage(GridImage::stars, role - kFirstStars, W, H, rect);
  return false;
}

}  // namespace zb
