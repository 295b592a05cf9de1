// Clear pixels take their neighbours' colour before upload, so scaled pictures get no dark rims.
#include <gtest/gtest.h>

#include "platform/render/gl_texture_cache.h"

namespace zb {
namespace {

TEST(BleedIntoTransparent, ClearPixelsTakeTheVisibleColourTwoDeepAndStayClear) {
  // One row: red (visible), then four clear black pixels.
  std::vector<uint8_t> px = {200, 10, 20, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  bleedIntoTransparent(px, 5, 1);
  for (int i : {1, 2}) {
    EXPECT_EQ(px[i * 4], 200) << i;
    EXPECT_EQ(px[i * 4 + 1], 10) << i;
    EXPECT_EQ(px[i * 4 + 3], 0) << "alpha is kept";
  }
  EXPECT_EQ(px[3 * 4], 0) << "only two pixels deep";
  EXPECT_EQ(px[3], 255);
}

TEST(BleedIntoTransparent, NeighboursAreAveragedAndAllClearPicturesAreLeftAlone) {
  std::vector<uint8_t> px = {100, 0, 0, 255, 0, 0, 0, 0, 0, 0, 200, 255};
  bleedIntoTransparent(px, 3, 1);
  EXPECT_EQ(px[4], 50);
  EXPECT_EQ(px[6], 100);
  std::vector<uint8_t> clear(4 * 4, 0);
  bleedIntoTransparent(clear, 2, 2);
  EXPECT_EQ(clear, std::vector<uint8_t>(16, 0));
}

}  // namespace
}  // namespace zb
