// Clear pixels take their neighbours' colour before upload, so scaled pictures get no dark rims.
#include <gtest/gtest.h>

#include "platform/render/gl_texture_cache.h"
#include "platform/render/picture.h"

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

namespace zb {
namespace {

// Mipmaps made on the CPU: each level half the one before (odd sizes round down, never below
// 1), each pixel the rounded mean of its 2 x 2 block.
TEST(MipChain, LevelsHalveToOnePixelAndAverageTheirBlocks) {
  struct Case {
    int w, h;
    std::vector<std::pair<int, int>> sizes;
  } cases[] = {{4, 4, {{2, 2}, {1, 1}}}, {5, 3, {{2, 1}, {1, 1}}}, {1, 4, {{1, 2}, {1, 1}}}, {1, 1, {}}};
  for (const Case& c : cases) {
    std::vector<uint8_t> px(static_cast<size_t>(c.w * c.h * 4), 7);
    auto mips = mipChain(px, c.w, c.h);
    ASSERT_EQ(mips.size(), c.sizes.size()) << c.w << "x" << c.h;
    for (size_t i = 0; i < mips.size(); ++i) {
      EXPECT_EQ(mips[i].size(), static_cast<size_t>(c.sizes[i].first * c.sizes[i].second * 4)) << i;
      EXPECT_EQ(mipSize(c.w, static_cast<int>(i) + 1), c.sizes[i].first);
      EXPECT_EQ(mipSize(c.h, static_cast<int>(i) + 1), c.sizes[i].second);
    }
  }
  // 2 x 2: red channel 0, 10, 20, 31 averages to 15.25, rounded 15.
  std::vector<uint8_t> px = {0, 0, 0, 255, 10, 0, 0, 255, 20, 0, 0, 255, 31, 0, 0, 255};
  auto mips = mipChain(px, 2, 2);
  ASSERT_EQ(mips.size(), 1u);
  EXPECT_EQ(mips[0], (std::vector<uint8_t>{15, 0, 0, 255}));
}

}  // namespace
}  // namespace zb
