// The menu layout components in a real scene: placed every frame, after a resize, when shown again.
#include <gtest/gtest.h>

#include "layout/f_mainmenu_dizayn.h"
#include "layout/layout_components.h"
#include "layout/mainmenu_dizayn.h"
#include "platform/overlay/overlay.h"
#include "tests/layout/layout_test_util.h"
#include "tests/support/test_program.h"

using namespace zb;
using namespace zb::test;

namespace {

// Passed to g.frame, this changes the screen size for that frame and those after it.
InputEvent resize(int w, int h) {
  InputEvent e;
  e.type = InputEvent::Resize;
  e.width = w;
  e.height = h;
  return e;
}

// Takes the expected rectangle from the same rule functions, so these tests check when an image is
// placed and at which screen size, not the rule's numbers.
Rect expected(PlaceByRole place, int role, int W, int H) { return placeFrom(place, role, W, H).rect; }

class LayoutComponents : public ::testing::Test {
 protected:
  // Registration comes before the load because the scene refers to both component types by name.
  // The starting rectangles, such as 1, 2, 3, 4, let a test see whether an image was touched.
  void SetUp() override {
    registerLayoutComponents(g.registry);
    g.writeScene("menu", R"(
[[object]]
name = "Grid"
[[object]]
name = "L9"
parent = "Grid"
[[object.component]]
type = "OverlayImage"
anchor = [0.1, 0.2]
rect = [1, 2, 3, 4]
depth = 2
[[object.component]]
type = "f_mainmenu_dizayn"
tipoBoton = "l9"

[[object]]
name = "Stars9"
shown = false
[[object.component]]
type = "OverlayImage"
rect = [1, 2, 3, 4]
[[object.component]]
type = "f_mainmenu_dizayn"
tipoBoton = "y9"

[[object]]
name = "Background"
[[object.component]]
type = "OverlayImage"
rect = [0, 0, 9999, 1]
[[object.component]]
type = "mainmenu_dizayn"
tipoBoton = "anasayfaekran"

[[object]]
name = "Unknown"
[[object.component]]
type = "OverlayImage"
rect = [1, 2, 3, 4]
[[object.component]]
type = "mainmenu_dizayn"
tipoBoton = 99

[[object]]
name = "NoImage"
[[object.component]]
type = "f_mainmenu_dizayn"
tipoBoton = "reklam"
)");
    // A fatal failure in SetUp keeps the test body from running on a scene that did not load.
    ASSERT_TRUE(g.load("menu"));
  }
  // The path must name an object that already has an OverlayImage, since neither lookup is
  // checked. A child is reached through its parent, as in "Grid/L9".
  OverlayImage& image(const char* path) { return *g.runtime->scene()->find(path)->get<OverlayImage>(); }
  TestGame g;
};

}  // namespace

TEST_F(LayoutComponents, RegisteredUnderTheirClassNames) {
  EXPECT_TRUE(g.registry.has("f_mainmenu_dizayn"));
  EXPECT_TRUE(g.registry.has("mainmenu_dizayn"));
}

TEST_F(LayoutComponents, PlacesOnTheFirstFrameAndFollowsAResizeOnTheNext) {
  g.frame();
  OverlayImage& l9 = image("Grid/L9");
  EXPECT_EQ(l9.rect, expected(placeLevel, static_cast<int>(level::l9), 1280, 720));
  EXPECT_EQ(image("Background").rect, expected(placeLevelmy, static_cast<int>(levelmy::anasayfaekran), 1280, 720));

  // The resize is handed to this very frame, and the rectangles already fit the new size when it
  // ends.
  g.frame({resize(1024, 768)});
  EXPECT_EQ(l9.rect, expected(placeLevel, static_cast<int>(level::l9), 1024, 768));
  EXPECT_EQ(image("Background").rect, expected(placeLevelmy, static_cast<int>(levelmy::anasayfaekran), 1024, 768));
  // Only the rectangle is the layout's.
  EXPECT_EQ(l9.anchor, (Vec2{0.1f, 0.2f}));
  EXPECT_EQ(l9.depth, 2.0f);
}

TEST_F(LayoutComponents, HiddenImageIsPlacedInTheFirstFrameItIsShown) {
  g.frame();
  // The hidden image must ignore this resize yet use its size once shown, so 1917 x 1079 is
  // expected further down.
  g.frame({resize(1917, 1079)});
  OverlayImage& stars = image("Stars9");
  // Two frames have passed and the scene's own rectangle is still there.
  EXPECT_EQ(stars.rect, (Rect{1, 2, 3, 4}));
  g.runtime->scene()->find("Stars9")->setShown(true);
  g.frame();
  EXPECT_EQ(stars.rect, expected(placeLevel, static_cast<int>(level::y9), 1917, 1079));
}

TEST_F(LayoutComponents, RoleWithoutARuleLeavesTheImageAndNoImageIsRetriedNextFrame) {
  // The second frame shows that a missing image is tolerated repeatedly, not just once.
  g.frames(2);
  EXPECT_EQ(image("Unknown").rect, (Rect{1, 2, 3, 4}));
  SceneObject* bare = g.runtime->scene()->find("NoImage");
  // The image arrives after the component has already run without one, and a single frame is
  // enough to place it.
  OverlayImage* late = bare->add<OverlayImage>();
  g.frame();
  EXPECT_EQ(late->rect, expected(placeLevel, static_cast<int>(level::reklam), 1280, 720));
  // Neither role 99 nor the missing image may count as a component error.
  EXPECT_EQ(g.runtime->componentErrors(), 0u);
}
