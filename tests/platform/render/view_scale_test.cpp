// The size the 3D view is drawn at: the screen's own up to the quality's pixel cap, the screen's
// shape within it beyond.
#include "platform/render/view_scale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zb::test {
namespace {

TEST(ViewScale, ScreensWithinTheCapKeepTheirSizeLargerOnesTheirShapeWithinIt) {
  struct Case {
    int w, h, quality;
    bool scaled;
  } cases[] = {
      {800, 480, 3, false},   {1280, 720, 3, false},  {720, 1280, 0, false}, {1281, 720, 3, true},
      {1917, 1079, 3, true},  {2400, 1080, 3, true},  {1080, 2400, 2, true}, {2732, 2048, 3, true},
      {2400, 1080, 4, true},  {1920, 1080, 4, false}, {2732, 2048, 5, false}, {7680, 4320, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " quality " + std::to_string(c.quality));
    ViewSize v = viewImageSize(c.w, c.h, c.quality);
    if (!c.scaled) {
      EXPECT_EQ(v.width, c.w);
      EXPECT_EQ(v.height, c.h);
      continue;
    }
    const long cap = viewPixelCap(c.quality);
    ASSERT_GT(cap, 0);
    EXPECT_LE(static_cast<long>(v.width) * v.height, cap) << "never more than the cap";
    EXPECT_GT(static_cast<double>(v.width) * v.height, 0.99 * static_cast<double>(cap)) << "and not much less";
    EXPECT_LT(v.width, c.w);
    EXPECT_NEAR(static_cast<double>(v.width) / v.height, static_cast<double>(c.w) / c.h, 0.01) << "the screen's shape";
  }
}

TEST(ViewScale, HigherQualitiesAllowMoreAndTinyOrBrokenSizesGiveOnePixel) {
  EXPECT_LT(viewPixelCap(3), viewPixelCap(4));
  EXPECT_EQ(viewPixelCap(0), viewPixelCap(3)) << "a low quality never softens a phone-sized screen";
  EXPECT_EQ(viewPixelCap(5), 0) << "the top quality draws every pixel";
  for (auto [w, h] : {std::pair{0, 0}, {-5, 10}, {1, 1}, {100000, 1}}) {
    ViewSize v = viewImageSize(w, h, 3);
    EXPECT_GE(v.width, 1);
    EXPECT_GE(v.height, 1);
  }
}

}  // namespace
}  // namespace zb::test
