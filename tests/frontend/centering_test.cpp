// The centering bar, the pop-up's placement, the text sizing and the corner label, at the worked
// screen sizes and at odd ones.
#include <gtest/gtest.h>

#include "layout/centering/ORTALA.h"
#include "frontend/ortala.h"
#include "layout/centering/corner_label.yazicozunurluk.h"
#include "layout/centering/text_sizing.yazicozunurluk.h"
#include "platform/overlay/overlay.h"
#include "tests/frontend/frontend_fixture.h"

using namespace zb;
using namespace zb::test;

namespace {

// The tolerance absorbs float rounding only, well under the half pixel that a truncated W/2 makes.
// Failures are reported at these lines, so callers that loop add a trace naming the case.
void expectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 0.005f);
  EXPECT_NEAR(r.y, y, 0.005f);
  EXPECT_NEAR(r.width, w, 0.005f);
  EXPECT_NEAR(r.height, h, 0.005f);
}

}  // namespace

TEST(ORTALA, CentresTheBarByTheWidthBeforeThePass) {
  struct Case {
    int W, H;
    float cw, x;
  } cases[] = {
      {1280, 720, 310, 485},  // from the second frame on
      {1917, 1080, 310, 803},  // W/2 truncates to 958
      {1280, 720, 100, 590},  // the first frame centres the authored width
      {1917, 1080, 101, 907.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " cw " << c.cw);
    // x is W/2 in whole pixels less half the old width: 958 - 155 = 803 for 310, and 958 - 50.5 =
    // 907.5 for 101. The width handed back is 310 whatever came in.
    expectRect(ortalaBarRect(c.W, c.H, c.cw), c.x, static_cast<float>(c.H - 70), 310, 50);
  }
}

TEST(ORTALA, PlacesItsImageEveryFrameAndFollowsAResize) {
  FrontGame g;
  ASSERT_TRUE(g.open(R"(
[[object]]
name = "Bar"
[[object.component]]
type = "OverlayImage"
rect = [0, 0, 100, 20]
[[object]]
name = "Placer"
[[object.component]]
type = "ORTALA"
texture = "Bar"
)"));
  // Opening has already placed the bar once, from its authored width of 100: 640 - 50 = 590. The
  // next frame starts from 310 and gives 640 - 155 = 485.
  expectRect(g.get<OverlayImage>("Bar")->rect, 590, 650, 310, 50);
  g.frame();
  expectRect(g.get<OverlayImage>("Bar")->rect, 485, 650, 310, 50);
  g.runtime->setScreenSize(1917, 1079);
  g.frames(2);
  expectRect(g.get<OverlayImage>("Bar")->rect, 803, 1009, 310, 50);
}

TEST(OrtalaPlacement, WorkedSizeFromTheSecondPassOn) {
  Rect resim{0, 0, 100, 100}, indir{0, 30, 200, 80}, kapat{0, 30, 90, 90};
  // Position is worked out from the old size before the new size is stored, so the picture is
  // centred only after a second call. Here x = 640 - 50 = 590 and y = 360 - 50 + 10 = 320.
  placeOrtala(1280, 720, &resim, &indir, &kapat);
  // The first pass centres the authored size.
  expectRect(resim, 590, 320, 914.2857f, 450);
  placeOrtala(1280, 720, &resim, &indir, &kapat);
  // Now the size is W / 1.4 by H / 1.6, giving x = 640 - 457.143 and y = 360 - 225 + 10.
  expectRect(resim, 182.857f, 145, 914.2857f, 450);
  expectRect(indir, 430, 30, 200, 80);  // ends 10 pixels left of the centre line
  expectRect(kapat, 650, 30, 90, 90);   // starts 10 pixels right of it
}

TEST(OrtalaPlacement, OddSizeTruncatesTheIntegerTerms) {
  Rect resim{0, 0, 0, 0}, indir{0, 0, 51, 10}, kapat{0, 0, 10, 10};
  placeOrtala(1917, 1079, &resim, &indir, &kapat);
  // The picture starts with no size, so the second call is needed before its position reflects the
  // computed one.
  placeOrtala(1917, 1079, &resim, &indir, &kapat);
  // W/2 = 958 and H/2 = 539; the sizes are floating-point.
  EXPECT_NEAR(resim.width, 1369.2857f, 0.005f);
  EXPECT_NEAR(resim.height, 674.375f, 0.005f);
  EXPECT_NEAR(resim.x, 958 - 1369.2857f / 2, 0.005f);
  EXPECT_NEAR(resim.y, 539 - 674.375f / 2 + 10, 0.005f);
  // 958 - 51 - 10 = 897, and on the other side 958 + 10 = 968.
  EXPECT_FLOAT_EQ(indir.x, 897);
  EXPECT_FLOAT_EQ(kapat.x, 968);
}

TEST(TextSizing, FontSizeFollowsTheWidth) {
  struct Case {
    int W, size;
  } cases[] = {{800, 22}, {1280, 35}, {1920, 52}, {1917, 52}, {799, 21}, {400, 11}};
  // The values fit 22 per 800 pixels, cut to a whole number: 1920 gives 52.8 and so 52, and 799
  // falls just short of 22.
  for (const Case& c : cases) EXPECT_EQ(textFontSize(c.W), c.size) << c.W;
}

TEST(TextSizing, ResultLabelAlsoGetsItsPlaceOtherTextsOnlyTheirSize) {
  FrontGame g(PlatformId::Android, 1280, 720);
  ASSERT_TRUE(g.open(R"(
[[object]]
name = "ResultLabel"
[[object.component]]
type = "OverlayText"
position = [0.1, 0.2]
depth = 4
fontSize = 10
[[object.component]]
type = "text_sizing::yazicozunurluk"
[[object]]
name = "Caption"
[[object.component]]
type = "OverlayText"
position = [0.1, 0.2]
depth = 4
fontSize = 10
[[object.component]]
type = "text_sizing::yazicozunurluk"
)"));
  // Both objects carry the same component and the same starting text settings, so only the
  // object's name can account for the difference in placing.
  auto* result = g.get<OverlayText>("ResultLabel");
  auto* caption = g.get<OverlayText>("Caption");
  EXPECT_EQ(result->fontSize, 35);
  EXPECT_FLOAT_EQ(result->position.x, 0.5f);
  EXPECT_NEAR(result->position.y, 0.6993f, 0.0001f);
  EXPECT_EQ(result->depth, 0);
  EXPECT_EQ(caption->fontSize, 35);
  EXPECT_FLOAT_EQ(caption->position.x, 0.1f);
  EXPECT_FLOAT_EQ(caption->position.y, 0.2f);
  EXPECT_EQ(caption->depth, 4);
  // The size is worked out again after a resize, not just at the start.
  g.runtime->setScreenSize(800, 480);
  g.frames(2);
  EXPECT_EQ(caption->fontSize, 22);
}

TEST(CornerLabel, DrawsHelloWorldByTheSizeItStartedWith) {
  // The corner offset is 110 across and 30 down: 1280 - 110 = 1170 and 720 - 30 = 690.
  EXPECT_EQ(cornerLabelRect({1280, 720}), Rect(1170, 690, 100, 20));
  EXPECT_EQ(cornerLabelRect({1917, 1079}), Rect(1807, 1049, 100, 20));
  FrontGame g(PlatformId::Android, 1280, 720);
  ASSERT_TRUE(g.open("[[object]]\nname = \"Label\"\n[[object.component]]\ntype = \"corner_label::yazicozunurluk\"\n"));
  auto* label = g.get<corner_label::yazicozunurluk>("Label");
  g.runtime->setScreenSize(800, 480);
  g.frames(2);
  // The resize must leave the stored resolution alone, unlike the text sizing above.
  EXPECT_EQ(label->screenResolution, Vec2(1280, 720));
}

TEST(SameNames, EachPairIsTwoTypesUnderTwoSceneNames) {
  FrontGame g;
  for (const char* name : {"image_home::anasayfa", "button_home::anasayfa", "text_sizing::yazicozunurluk",
                           "corner_label::yazicozunurluk"})
    EXPECT_TRUE(g.registry.has(name)) << name;
  auto a = g.registry.make("text_sizing::yazicozunurluk");
  auto b = g.registry.make("corner_label::yazicozunurluk");
  // The two classes share their unqualified name, so a registry that dropped the prefix would hand
  // out one for the other. A null cast shows that the types differ.
  EXPECT_EQ(dynamic_cast<corner_label::yazicozunurluk*>(a.get()), nullptr);
  EXPECT_NE(dynamic_cast<corner_label::yazicozunurluk*>(b.get()), nullptr);
}
