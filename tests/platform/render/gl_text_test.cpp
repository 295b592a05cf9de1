// The text cache keeps the most recently drawn texts, gives the least recent place to a new
// text once full, and starts again whole after its textures are given up (a lost context); the
// widths it measures are each text's own.
#include "platform/render/gl_text.h"

#include <string>

#include "tests/platform/render/gl_fixture.h"

namespace zb::test {
namespace {

class GlText : public GlFixture {};

TEST_F(GlText, TheLeastRecentTextGivesItsPlaceToANewOne) {
  GlTextRenderer text({std::string(ZB_TEST_ASSET_DIR) + "/fonts", "/usr/share/fonts/truetype/dejavu"}, log, 3);
  ASSERT_TRUE(text.hasFont());
  auto draw = [&](const char* s) {
    const GlTextImage* img = text.get(s, 20);
    return img ? img->texture : 0u;
  };
  EXPECT_EQ(text.cached(), 0u);
  const GLuint a = draw("12 km/h"), b = draw("13 km/h"), c = draw("14 km/h");
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(text.cached(), 3u);
  EXPECT_EQ(draw("12 km/h"), a) << "drawn again from the cache";

  // Full: "13 km/h" is now the least recent and goes; the others stay.
  const GLuint d = draw("15 km/h");
  ASSERT_NE(d, 0u);
  EXPECT_EQ(text.cached(), 3u);
  EXPECT_EQ(draw("12 km/h"), a);
  EXPECT_EQ(draw("15 km/h"), d);
  EXPECT_EQ(draw("14 km/h"), c);
  const GLuint again = draw("13 km/h");
  EXPECT_NE(again, 0u);
  EXPECT_NE(again, b) << "rendered anew: its old texture waits to be freed after the frame";
  text.releaseEvicted();

  text.releaseAll();
  EXPECT_EQ(text.cached(), 0u);
  for (const char* s : {"1", "2", "3", "4", "5"}) EXPECT_NE(draw(s), 0u) << s;
  EXPECT_EQ(text.cached(), 3u);
}

// Widths are kept once measured (laid out every frame, a text is not shaped again each time): a
// text keeps its own width at each size and weight, also after more texts than are kept went by.
TEST_F(GlText, AMeasuredWidthIsTheTextsOwnAtItsSizeAndWeight) {
  GlTextRenderer text({std::string(ZB_TEST_ASSET_DIR) + "/fonts", "/usr/share/fonts/truetype/dejavu"}, log, 3);
  ASSERT_TRUE(text.hasFont());
  const float small = text.width("88 km/h", 20), large = text.width("88 km/h", 40), bold = text.width("88 km/h", 20, true);
  const float shorter = text.width("8 km/h", 20);
  EXPECT_GT(small, 0);
  EXPECT_GT(large, small * 1.5f);
  EXPECT_GT(bold, small) << "the bold face is wider";
  EXPECT_LT(shorter, small);
  EXPECT_EQ(text.width("88 km/h", 20), small) << "the same again";
  for (int i = 0; i < 200; ++i) EXPECT_GT(text.width(std::to_string(i), 20), 0) << i;
  EXPECT_EQ(text.width("88 km/h", 40), large) << "measured again once gone from the kept ones";
  EXPECT_EQ(text.width("", 20), 0);
}

}  // namespace
}  // namespace zb::test
