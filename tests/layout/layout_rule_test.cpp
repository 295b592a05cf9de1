// The mechanism every role table uses: the order of assignments and the two kinds of division.
#include "layout/layout_rule.h"

#include <gtest/gtest.h>

using namespace zb;

TEST(LayoutRule, EachAssignmentSeesTheRectangleLeftByThePreviousOne) {
  // Height reads the width just assigned, x the height just assigned, y both.
  LayoutRule rule = {ZB_TERM(W / 4), ZB_TERM(cw * 2), ZB_TERM(ch + 1), ZB_TERM(cw + ch + H)};
  Rect r{1000, 2000, 3000, 4000};
  applyRule(rule, 40, 7, r);
  EXPECT_EQ(r, (Rect{21, 37, 10, 20}));
}

TEST(LayoutRule, DivisorWithAPointDividesInFloatWithoutOneTruncates) {
  EXPECT_EQ(fdiv(1917, 2.0f), 958.5f);
  EXPECT_EQ(ZB_TERM(W / 2)(1917, 0, 0, 0), 958.0f);
  EXPECT_EQ(ZB_TERM(-W / 2)(1917, 0, 0, 0), -958.0f);  // toward zero, not down
  EXPECT_EQ(ZB_TERM(W / 2 - fdiv(W, 2.0f))(1917, 0, 0, 0), -0.5f);
}
