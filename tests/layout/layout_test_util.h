// Shared helpers for the layout tests: placing a rectangle that starts from a known authored one.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "layout/layout_rule.h"
#include "platform/runtime/fields.h"

namespace zb::test {

// An authored rectangle no rule produces, so an untouched one is recognisable.
constexpr Rect kAuthored{-123.5f, 456.25f, 7.75f, 8.5f};

struct Placed {
  bool ok;
  Rect rect;
};

inline Placed placeFrom(PlaceByRole place, int role, int W, int H, Rect start = kAuthored) {
  Rect r = start;
  bool ok = place(role, W, H, r);
  return {ok, r};
}

// The value of a role from its scene-file name; fails the test when the name is missing.
inline int valueOf(const std::vector<EnumName>& names, const std::string& name) {
  for (const EnumName& e : names)
    if (name == e.name) return e.value;
  ADD_FAILURE() << "no role named " << name;
  return -1;
}

// The worked values are given to two decimals.
inline void expectRect(const Rect& r, float x, float y, float w, float h) {
  constexpr float kTol = 0.005f;
  EXPECT_NEAR(r.x, x, kTol);
  EXPECT_NEAR(r.y, y, kTol);
  EXPECT_NEAR(r.width, w, kTol);
  EXPECT_NEAR(r.height, h, kTol);
}

}  // namespace zb::test
