// How overlay images are placed by role: the formula notation of the layout tables and the order
// in which one rule writes an image's rectangle.
#pragma once

#include "platform/core/math.h"

namespace zb {

class Component;

// A divisor written with a decimal point (W/13.0): the integer becomes single precision and the
// division is done in float. A divisor without one (W/2) is plain C++ int division.
constexpr float fdiv(int a, float b) { return static_cast<float>(a) / b; }

// One field's formula: the screen size in whole pixels and the image's own width and height as
// they stand at that point of the rule.
using LayoutTerm = float (*)(int W, int H, float cw, float ch);

struct LayoutRule {
  LayoutTerm width, height, x, y;
};

// Assigns width, height, x and y in that order; each formula sees the rectangle as the previous
// assignment left it, so a formula reading cw gets the width just assigned.
void applyRule(const LayoutRule& rule, int W, int H, Rect& rect);

// A role table: places `rect` by `role`, or returns false and leaves it alone when the role has
// no rule.
using PlaceByRole = bool (*)(int role, int W, int H, Rect& rect);

// Places the overlay image on the component's own object for the current screen size. False when
// the object has no overlay image (nothing is placed; the next call tries again) or the role has
// no rule.
bool placeOwnImage(const Component& c, int role, PlaceByRole place);

}  // namespace zb

// Writes one formula of a role table as it reads in the table; an all-integer formula is converted
// to float once, at the end.
#define ZB_TERM(formula) \
  [](int W, int H, float cw, float ch) -> float { return static_cast<float>(formula); }
