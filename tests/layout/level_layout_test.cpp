// The level grid, the advertisement image and the main-menu roles that share the grid.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "layout/level_layout.h"
#include "layout/levelmy_layout.h"
#include "tests/layout/layout_test_util.h"

using namespace zb;
using namespace zb::test;

namespace {

// At 1280 x 720.
constexpr float kColumnX[7] = {-71.11f, 88.28f, 240, 396.19f, 551.72f, 703.05f, 856.95f};
// Rows run down the screen as y falls, so row 0 has the largest y. Its 738.95 lies beyond the 720
// pixel height, just as column 0 starts left of the screen at -71.11; both are expected.
constexpr float kButtonRowY[3] = {738.95f, 554.59f, 372};
constexpr float kStarsRowY[3] = {685.79f, 504, 316.36f};
constexpr float kGridWidth = 98.46f, kStarsHeight = 36.57f;

// A name that valueOf cannot find becomes role -1, which has no rule, so the caller gets kAuthored
// back beside the recorded failures.
Rect levelRole(const std::string& name, int W = 1280, int H = 720) {
  Placed p = placeFrom(placeLevel, valueOf(levelNames(), name), W, H);
  EXPECT_TRUE(p.ok) << name;
  return p.rect;
}

// The role of level n's button ('l') or star strip ('y').
Rect levelRole(char kind, int n) {
  // The parentheses matter: braces would pick the initializer list and build a string of two
  // characters instead of one copy of kind.
  std::string name(1, kind);
  name += std::to_string(n);
  return levelRole(name);
}

}  // namespace

// A role's value is its index in the list: buttons 0 to 19, the next button 20, the advertisement
// 21, star strips 22 to 41. Inserting a name in the middle shifts every value behind it.
TEST(LevelLayout, NamesAreTheRolesInOrder) {
  const auto& names = levelNames();
  ASSERT_EQ(names.size(), 42u);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i].value, static_cast<int>(i)) << names[i].name;
  EXPECT_EQ(valueOf(names, "l20"), 19);
  EXPECT_EQ(valueOf(names, "lsonraki"), 20);
  EXPECT_EQ(valueOf(names, "reklam"), 21);
  EXPECT_EQ(valueOf(names, "y1"), 22);
  EXPECT_EQ(valueOf(names, "y20"), static_cast<int>(level::y20));
}

TEST(LevelLayout, LevelButtonsFillTheRowsFromTheLeftAndNextTakesTheLastCell) {
  for (int n = 1; n <= 20; ++n) {
    SCOPED_TRACE(n);
    // Seven cells to a row: n = 20 gives 19 / 7 = 2 and 19 % 7 = 5, so column 6 of the last row
    // stays free for lsonraki.
    int row = (n - 1) / 7, column = (n - 1) % 7;
    expectRect(levelRole('l', n), kColumnX[column], kButtonRowY[row], kGridWidth, kGridWidth);
  }
  expectRect(levelRole("lsonraki"), kColumnX[6], kButtonRowY[2], kGridWidth, kGridWidth);
}

TEST(LevelLayout, EachStarStripSitsUnderItsButton) {
  for (int n = 1; n <= 20; ++n) {
    SCOPED_TRACE(n);
    int row = (n - 1) / 7, column = (n - 1) % 7;
    Rect stars = levelRole('y', n);
    expectRect(stars, kColumnX[column], kStarsRowY[row], kGridWidth, kStarsHeight);
    // Compared exactly, unlike the tolerance above: button and strip must reach the same x bit for
    // bit.
    EXPECT_EQ(stars.x, levelRole('l', n).x);
  }
}

TEST(LevelLayout, AdvertisementStrip) { expectRect(levelRole("reklam"), 45.71f, 240, 853.33f, 98.46f); }

// An integer W/2 would give 958 and put l7 half a pixel left, at 1282.915. The second check needs
// exact equality, because the two results differ by 2^-15, far below the tolerance that expectRect
// allows.
TEST(LevelLayout, GridTermsAreFloatAndEveryStepSinglePrecision) {
  // W/2.0 keeps the half pixel of an odd width: 958.5 + 1917/5.9.
  EXPECT_NEAR(levelRole("l7", 1917, 1079).x, 1283.415f, 0.005f);
  // W/2.0 - W/1.8 at W = 1280: evaluating in double and rounding once gives -0x1.1c71c8p+6.
  EXPECT_EQ(levelRole("l1").x, -0x1.1c71dp+6f);
}

// Roles run from 0 to 41, so -1 and 42 are the nearest values outside. A refused placing must
// return false and also write nothing, not even one field.
TEST(LevelLayout, RoleWithoutARuleLeavesTheRectangle) {
  for (int role : {-1, 42, 100}) {
    Placed p = placeFrom(placeLevel, role, 1280, 720);
    EXPECT_FALSE(p.ok) << role;
    EXPECT_EQ(p.rect, kAuthored) << role;
  }
  Rect r = kAuthored;
  EXPECT_FALSE(placeGridImage(GridImage::stars, 20, 1280, 720, r));  // the next button has no strip
  EXPECT_FALSE(placeGridImage(GridImage::button, 21, 1280, 720, r));
  EXPECT_EQ(r, kAuthored);
}

// Without an advertisement role the strips start at 21 instead of 22, so values of the two lists
// are not interchangeable. The 41 grid roles are followed by seven home screen roles, 41 to 47.
TEST(LevelmyLayout, NamesAreTheRolesInOrder) {
  const auto& names = levelmyNames();
  ASSERT_EQ(names.size(), 48u);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i].value, static_cast<int>(i)) << names[i].name;
  EXPECT_EQ(valueOf(names, "y1"), 21);
  EXPECT_EQ(valueOf(names, "y20"), 40);
  EXPECT_EQ(valueOf(names, "anasayfaekran"), 41);
  EXPECT_EQ(valueOf(names, "policy"), static_cast<int>(levelmy::policy));
  EXPECT_EQ(valueOf(names, "ayarlar"), static_cast<int>(levelmy::ayarlar));
}

// Roles are matched by name because their values differ between the lists. The odd size 1917 x
// 1079 would show a term that truncates in one table and not in the other.
TEST(LevelmyLayout, GridRolesGetTheLevelRuleOfTheSameName) {
  std::set<std::string> levelRoleNames;
  for (const EnumName& e : levelNames()) levelRoleNames.insert(e.name);
  int shared = 0;
  for (const EnumName& e : levelmyNames()) {
    if (!levelRoleNames.count(e.name)) continue;
    ++shared;
    for (auto [W, H] : {std::pair{1280, 720}, std::pair{1917, 1079}}) {
      SCOPED_TRACE(std::string(e.name) + " at " + std::to_string(W));
      Placed mine = placeFrom(placeLevelmy, e.value, W, H);
      Placed theirs = placeFrom(placeLevel, valueOf(levelNames(), e.name), W, H);
      EXPECT_TRUE(mine.ok);
      EXPECT_EQ(mine.rect, theirs.rect);
    }
  }
  // 20 buttons, the next button and 20 strips. Without this count the loop would also pass if no
  // name matched.
  EXPECT_EQ(shared, 41);  // all grid roles; only reklam is missing here
}

// The background is H + H/1.8 wide: 768 + 426.67 = 1194.67, so at 1024 x 768 its x is 1024 -
// 1194.67 = -170.67. For policy at height 1079 the whole-number steps give 215 wide, 53 high and y
// = 1079 - 53 - 5 = 1021.
TEST(LevelmyLayout, HomeScreenRoles) {
  struct Case {
    const char* name;
    int W, H;
    float x, y, width, height;
  };
  const Case cases[] = {
    {"anasayfaekran", 1280, 720, 160, 0, 1120, 720},
    {"start", 1280, 720, 32, 514.29f, 300, 85.51f},
    {"free", 1280, 720, 32, 411.43f, 300, 85.51f},
    {"more", 1280, 720, 32, 310.34f, 300, 85.51f},
    {"exit", 1280, 720, 32, 205.71f, 300, 85.51f},
    {"policy", 1280, 720, 5, 679, 144, 36},
    // Narrower than 1 + 1/1.8 times its height: still right-aligned, past the left edge.
    {"anasayfaekran", 1024, 768, -170.67f, 0, 1194.67f, 768},
    // All integer: H/5, H/20 and H - H/20 - 5 truncate.
    {"policy", 1024, 768, 5, 725, 153, 38},
    {"policy", 1917, 1079, 5, 1021, 215, 53},
    // The gear stands beside the exit button, 18 pixels clear of the column.
    {"ayarlar", 1280, 720, 350, 205.71f, 85.51f, 85.51f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.W) + "x" + std::to_string(c.H));
    Placed p = placeFrom(placeLevelmy, valueOf(levelmyNames(), c.name), c.W, c.H);
    ASSERT_TRUE(p.ok);
    expectRect(p.rect, c.x, c.y, c.width, c.height);
  }
}

// Reading the authored width would give x = 1180 for the first rectangle and -3720 for the second.
// With the assigned width of 1120 both end at 160, so the rule must set width before x.
TEST(LevelmyLayout, BackgroundIsRightAlignedByTheWidthJustAssignedNotTheAuthoredOne) {
  for (Rect authored : {Rect{0, 0, 100, 100}, Rect{50, 50, 5000, 10}}) {
    Placed p = placeFrom(placeLevelmy, static_cast<int>(levelmy::anasayfaekran), 1280, 720, authored);
    EXPECT_EQ(p.rect.x, 1280 - p.rect.width);
    EXPECT_NEAR(p.rect.x, 160, 0.005f);
  }
}

// The first value past the end is 48 here, not 42 as in the level table.
TEST(LevelmyLayout, RoleWithoutARuleLeavesTheRectangle) {
  for (int role : {-1, 48, 100}) {
    Placed p = placeFrom(placeLevelmy, role, 1280, 720);
    EXPECT_FALSE(p.ok) << role;
    EXPECT_EQ(p.rect, kAuthored) << role;
  }
}
