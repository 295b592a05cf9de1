// The in-level roles: worked rectangles on an even and an odd screen, and roles without a rule.
#include "layout/boton_layout.h"

#include <gtest/gtest.h>

#include "tests/layout/layout_test_util.h"

using namespace zb;
using namespace zb::test;

namespace {

// The name is the key into botonNames(), so the order of the rows is free.
struct BotonCase {
  const char* name;
  float x, y, width, height;
};

// At 1280 x 720.
const BotonCase kAt1280x720[] = {
  {"menu", 320, 180, 196.92f, 196.92f},
  {"repetir", 555, 180, 196.92f, 196.92f},
  {"siguiente", 782, 180, 196.92f, 196.92f},
  {"kutu", 274.29f, 144, 752.94f, 480},
  {"yildiz", 469.33f, 388.8f, 365.71f, 116.36f},
  {"gaz", 1088.96f, 0, 150.59f, 256},
  {"fren", 880, 0, 150.59f, 182.86f},
  {"vites", 1088.96f, 296.47f, 191.04f, 182.86f},
  {"timer", -37.65f, -51.43f, 128, 106.67f},
  {"pause", 2, 613.33f, 102.4f, 102.4f},
  {"cameraa", 2, 514.29f, 106.67f, 106.67f},
  {"elfreni", 995.56f, 283.64f, 284.44f, 256},
  {"cikis", 2, 514.29f, 106.67f, 106.67f},
};

}  // namespace

TEST(BotonLayout, NamesAreTheRolesInOrder) {
  const auto& names = botonNames();
  ASSERT_EQ(names.size(), 13u);
  // Values must run 0 to 12 in step with the positions. The two lookups after the loop tie the
  // names to the enumerators as well.
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i].value, static_cast<int>(i)) << names[i].name;
  EXPECT_EQ(valueOf(names, "elfreni"), static_cast<int>(Boton::elfreni));
  EXPECT_EQ(valueOf(names, "cikis"), static_cast<int>(Boton::cikis));
}

TEST(BotonLayout, WorkedValuesAt1280x720) {
  // A role added to the names without a row here fails at once instead of going unchecked.
  ASSERT_EQ(std::size(kAt1280x720), botonNames().size());
  for (const BotonCase& c : kAt1280x720) {
    SCOPED_TRACE(c.name);
    Placed p = placeFrom(placeBoton, valueOf(botonNames(), c.name), 1280, 720);
    // Fatal, because without a placed rectangle the comparison below would say nothing about the
    // rule.
    ASSERT_TRUE(p.ok);
    expectRect(p.rect, c.x, c.y, c.width, c.height);
  }
}

// Half of 1917 is taken as 958, not 958.5. The whole-number results are therefore compared
// exactly: 831 is 958 - 127 and 1171 is 958 + 213.
TEST(BotonLayout, IntegerTermsTruncateOnAnOddScreen) {
  Rect menu = placeFrom(placeBoton, static_cast<int>(Boton::menu), 1917, 1079).rect;
  EXPECT_EQ(menu.x, 479.0f);  // 958 - 479, not 958.5 - 479.25
  EXPECT_EQ(menu.y, 270.0f);  // 539 - 269, not 539.5 - 269.75
  EXPECT_EQ(placeFrom(placeBoton, static_cast<int>(Boton::repetir), 1917, 1079).rect.x, 831.0f);
  EXPECT_EQ(placeFrom(placeBoton, static_cast<int>(Boton::siguiente), 1917, 1079).rect.x, 1171.0f);
  // kutu mixes an integer half with a float term: 958 - 547.71.
  EXPECT_NEAR(placeFrom(placeBoton, static_cast<int>(Boton::kutu), 1917, 1079).rect.x, 410.29f, 0.005f);
  // This role divides in floating point: y is 1079 - 1079/1.65, or 1079 - 653.94 = 425.06, so a
  // small tolerance is allowed.
  Rect elfreni = placeFrom(placeBoton, static_cast<int>(Boton::elfreni), 1917, 1079).rect;
  EXPECT_NEAR(elfreni.x, 1491.0f, 0.005f);
  EXPECT_NEAR(elfreni.y, 425.06f, 0.005f);
}

// The two results are neighbouring floats, 1/32768 apart at this size, so only an exact comparison
// can tell them apart.
TEST(BotonLayout, EveryStepIsSinglePrecision) {
  // H - H/1.65 at H = 1080: evaluating in double and rounding once gives 0x1.a9745ep+8.
  EXPECT_EQ(placeFrom(placeBoton, static_cast<int>(Boton::elfreni), 1920, 1080).rect.y, 0x1.a9745cp+8f);
}

TEST(BotonLayout, RoleWithoutARuleLeavesTheRectangle) {
  // One below the first role, one just past the last (12), and one far outside.
  for (int role : {-1, 13, 1000}) {
    Placed p = placeFrom(placeBoton, role, 1280, 720);
    EXPECT_FALSE(p.ok) << role;
    EXPECT_EQ(p.rect, kAuthored) << role;
  }
}
