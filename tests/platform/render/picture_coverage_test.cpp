// Where a picture shows, cell by cell: what the 2D may leave out or draw without blending.
#include "platform/render/picture_coverage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zb::test {
namespace {

std::vector<uint8_t> pixels(int w, int h, uint8_t alpha) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4, 200);
  for (size_t i = 3; i < p.size(); i += 4) p[i] = alpha;
  return p;
}

void setAlpha(std::vector<uint8_t>& p, int w, int x, int y, uint8_t a) { p[(static_cast<size_t>(y) * w + x) * 4 + 3] = a; }

// Cells as text, row by row from the top: '.' clear, '#' opaque, '+' partly.
std::string cells(const PictureCoverage& c) {
  std::string s;
  for (int r = 0; r < c.rows; ++r) {
    if (r) s += '/';
    for (int col = 0; col < c.columns; ++col)
      s += c.at(col, r) == PictureCoverage::clear ? '.' : c.at(col, r) == PictureCoverage::opaque ? '#' : '+';
  }
  return s;
}

TEST(PictureCoverage, CellsAreClearOpaqueOrPartlyWithTheReachOfAFilteredRead) {
  // 16-texel cells; a texel counts for every cell within 4 texels of it.
  struct Case {
    const char* what;
    int w, h;
    uint8_t fill;
    int x, y;       // one texel set to `alpha`, or -1
    uint8_t alpha;
    const char* want;
  } cases[] = {
      {"all clear", 32, 32, 0, -1, 0, 0, "../.."},
      {"all opaque", 32, 32, 255, -1, 0, 0, "##/##"},
      {"one texel shows, inside the left cell's reach", 48, 16, 0, 19, 3, 9, "++."},
      {"one texel shows, just past the left cell's reach", 48, 16, 0, 20, 3, 9, ".+."},
      {"one texel shows in the last, narrower column", 40, 16, 0, 39, 15, 255, "..+"},
      {"one nearly opaque texel", 64, 32, 255, 40, 20, 254, "####/##+#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = pixels(c.w, c.h, c.fill);
    if (c.x >= 0) setAlpha(p, c.w, c.x, c.y, c.alpha);
    PictureCoverage cov = coverageOf(p.data(), c.w, c.h);
    EXPECT_EQ(cov.width, c.w);
    EXPECT_EQ(cov.height, c.h);
    EXPECT_EQ(cells(cov), c.want);
  }
}

TEST(PictureCoverage, OnlyAPictureWithAClearOrOpaqueCellIsWorthCutting) {
  auto soft = pixels(40, 40, 128);
  EXPECT_FALSE(coverageOf(soft.data(), 40, 40).worthCutting()) << "translucent all over";
  setAlpha(soft, 40, 0, 0, 0);
  EXPECT_FALSE(coverageOf(soft.data(), 40, 40).worthCutting()) << "one clear texel makes no clear cell";
  auto half = pixels(64, 16, 128);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) setAlpha(half, 64, x, y, 0);
  EXPECT_TRUE(coverageOf(half.data(), 64, 16).worthCutting());
  EXPECT_TRUE(coverageOf(nullptr, 0, 0).cells.empty());
  EXPECT_FALSE(coverageOf(nullptr, 0, 0).worthCutting());
}

}  // namespace
}  // namespace zb::test
