// Overlay hit tests against the drawn rectangle, the GUI button press rule, text fields and the
// rotated GUI transform.
#include <gtest/gtest.h>

#include "platform/gui/gui.h"
#include "platform/overlay/overlay.h"
#include "tests/support/test_program.h"

using namespace zb;
using namespace zb::test;

namespace {

// Draws one button and counts its presses.
class OneButton : public Component {
  ZB_COMPONENT(OneButton)
 public:
  Rect rect{100, 100, 200, 50};
  int presses = 0;
  std::string field = "Ali";
  float rotate = 0;
  void gui(Gui& g) override {
    if (rotate != 0) g.rotateAroundPivot(rotate, rect.center());
    if (g.button(rect, "Go")) ++presses;
    g.setNextControlName("name");
    field = g.textField({100, 300, 200, 40}, field, 5);
  }
};

class GuiAndOverlay : public ::testing::Test {
 protected:
  void SetUp() override {
    g.registry.add<OneButton>();
    g.writeScene("s", R"(
[[object]]
name = "Img"
[[object.component]]
type = "OverlayImage"
anchor = [0.5, 0.5]
rect = [-50, -20, 100, 40]
[[object]]
name = "Btn"
[[object.component]]
type = "OneButton"
)");
    ASSERT_TRUE(g.load("s"));
    g.frame();
    button = g.runtime->scene()->find("Btn")->get<OneButton>();
    image = g.runtime->scene()->find("Img")->get<OverlayImage>();
  }
  // GUI (x, y) with the origin top-left, as a screen point with the origin bottom-left.
  static Vec2 screen(float x, float y) { return {x, 720 - y}; }
  TestGame g;
  OneButton* button = nullptr;
  OverlayImage* image = nullptr;
};

}  // namespace

TEST_F(GuiAndOverlay, HitTestUsesTheDrawnRectangleAfterTheAnchor) {
  // 1280x720, anchored at the centre: drawn from (590, 340) to (690, 380).
  EXPECT_EQ(image->drawnRect(), (Rect{590, 340, 100, 40}));
  EXPECT_TRUE(image->hitTest({590, 340}));
  EXPECT_TRUE(image->hitTest({689.5f, 379.5f}));
  EXPECT_FALSE(image->hitTest({690, 360}));
  EXPECT_FALSE(image->hitTest({589, 360}));
  image->object().setShown(false);
  EXPECT_FALSE(image->hitTest({600, 360})) << "a hidden image takes no touches";
  image->object().setShown(true);
  image->imageEnabled = false;
  EXPECT_FALSE(image->hitTest({600, 360}));
}

TEST_F(GuiAndOverlay, ResizeMovesAnchoredImagesOnTheNextFrame) {
  g.frame({[] {
    InputEvent e;
    e.type = InputEvent::Resize;
    e.width = 800;
    e.height = 480;
    return e;
  }()});
  EXPECT_EQ(g.runtime->width(), 800);
  EXPECT_EQ(image->drawnRect(), (Rect{350, 220, 100, 40}));
}

TEST_F(GuiAndOverlay, ButtonPressesWhenReleasedInsideAfterGoingDownInside) {
  g.frame({mouseDown(screen(150, 120).x, screen(150, 120).y)});
  EXPECT_EQ(button->presses, 0) << "going down is not a press";
  g.frame({mouseUp(screen(160, 125).x, screen(160, 125).y)});
  EXPECT_EQ(button->presses, 1);
  g.frame();
  EXPECT_EQ(button->presses, 1) << "one press per release";

  // Down outside, released inside: nothing.
  g.frame({mouseDown(screen(50, 50).x, screen(50, 50).y)});
  g.frame({mouseUp(screen(150, 120).x, screen(150, 120).y)});
  // Down inside, released outside: nothing.
  g.frame({mouseDown(screen(150, 120).x, screen(150, 120).y)});
  g.frame({mouseUp(screen(500, 500).x, screen(500, 500).y)});
  EXPECT_EQ(button->presses, 1);
}

TEST_F(GuiAndOverlay, FingerPressesAButtonLikeTheMouse) {
  g.frame({fingerDown(4, screen(150, 120).x, screen(150, 120).y)});
  g.frame({fingerUp(4, screen(150, 120).x, screen(150, 120).y)});
  EXPECT_EQ(button->presses, 1);
}

TEST_F(GuiAndOverlay, RotatedButtonIsHitWhereItIsDrawn) {
  button->rotate = 90;  // 200x50 about its centre (200, 125): now 50 wide, 200 high
  g.frame();
  Vec2 p = screen(200, 210);  // inside the turned button, outside the unturned one
  g.frame({mouseDown(p.x, p.y)});
  g.frame({mouseUp(p.x, p.y)});
  EXPECT_EQ(button->presses, 1);
  Vec2 q = screen(290, 125);  // inside the unturned button only
  g.frame({mouseDown(q.x, q.y)});
  g.frame({mouseUp(q.x, q.y)});
  EXPECT_EQ(button->presses, 1);
}

TEST_F(GuiAndOverlay, TextFieldTakesTypedKeysOnceTouchedAndKeepsItsLimitInLetters) {
  auto typed = [](std::string text) {
    InputEvent e;
    e.type = InputEvent::Text;
    e.text = std::move(text);
    return e;
  };
  g.frame({typed("xy")});
  EXPECT_EQ(button->field, "Ali") << "no keyboard before the field is touched";
  g.frame({mouseDown(screen(150, 320).x, screen(150, 320).y)});
  g.frame({mouseUp(screen(150, 320).x, screen(150, 320).y)});
  g.frame({typed("şğ")});
  EXPECT_EQ(button->field, "Alişğ");
  EXPECT_TRUE(g.runtime->keyboardWanted());
  g.frame({typed("z")});
  EXPECT_EQ(button->field, "Alişğ") << "five letters at most";
  InputEvent back;
  back.type = InputEvent::KeyDown;
  back.key = "Backspace";
  g.frame({back});
  EXPECT_EQ(button->field, "Aliş");
}

TEST_F(GuiAndOverlay, OverlayDumpListsTheGuiPassUnderTheDrawingObject) {
  // After the overlay images, in drawing order: the button (named by its kind and number), then
  // the text field, each with its rectangle flipped to the bottom-left origin and its text. The
  // pass turns both a quarter clockwise about the button's centre: the button keeps its place, the
  // field's centre (200, 320) swings round to (5, 125).
  button->rotate = 90;
  g.frame();
  std::vector<OverlayDumpLine> lines = g.runtime->dumpOverlays();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].path, "Img");
  EXPECT_EQ(lines[1].path, "Btn/button1");
  EXPECT_EQ(lines[1].what, "\"Go\"");
  EXPECT_NEAR(lines[1].rect.x, 100, 0.01);
  EXPECT_NEAR(lines[1].rect.y, 720 - 150, 0.01);
  EXPECT_NEAR(lines[1].rect.width, 200, 0.01);
  EXPECT_NEAR(lines[1].rect.height, 50, 0.01);
  EXPECT_EQ(lines[2].path, "Btn/textField2");
  EXPECT_EQ(lines[2].what, "\"Ali\"");
  EXPECT_NEAR(lines[2].rect.x, 5 - 100, 0.01);
  EXPECT_NEAR(lines[2].rect.y, 720 - 125 - 20, 0.01);
}

TEST(GuiDump, NamedElementsAndDepthOrder) {
  // A named element keeps its name; a higher depth draws first, so it is listed first.
  TestGame g;
  Gui gui;
  gui.beginFrame(800, 600, g.runtime->input());
  gui.beginComponent(nullptr);
  gui.depth = 0;
  gui.name("front");
  gui.drawTexture({0, 0, 10, 20}, g.addPicture("pic"));
  gui.depth = 5;
  gui.label({10, 10, 30, 40}, "back");
  // A bar that grows upward has a negative height: listed by the area it covers.
  gui.drawTexture({50, 100, 10, -60}, g.addPicture("bar"));
  gui.takeDraws();
  const auto& d = gui.lastDump();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].path, "GUI/label1");
  EXPECT_EQ(d[1].path, "GUI/texture2");
  EXPECT_NEAR(d[1].rect.y, 600 - 100, 0.01);
  EXPECT_NEAR(d[1].rect.height, 60, 0.01);
  EXPECT_EQ(d[2].path, "GUI/front");
  EXPECT_EQ(d[2].what, "pic");
  EXPECT_NEAR(d[2].rect.y, 580, 0.01);
}

TEST(GuiDraws, APassStartsEveryDrawingAfreshAndSortsOnlyWhatDepthMovesOut) {
  // Drawings are made in the slots of the last pass: nothing of an earlier drawing (its text,
  // picture, pressed look, size or depth) may carry into the one made in its place.
  TestGame g;
  Gui gui;
  InputState held = g.runtime->input();
  held.mouseHeld[0] = true;
  held.mousePosition = {15, 600 - 15};  // inside the button below (GUI y 15)
  gui.beginFrame(800, 600, held);
  gui.beginComponent(nullptr);
  gui.skin().button.fontSize = 30;
  gui.depth = 2;
  gui.button({0, 0, 40, 40}, "Go");
  gui.depth = 7;
  gui.textField({0, 50, 40, 20}, "typed");
  const std::vector<GuiDraw> first = gui.takeDraws();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].kind, GuiDraw::TextField) << "the higher depth first";
  EXPECT_EQ(first[1].text, "Go");
  EXPECT_TRUE(first[1].hot);
  EXPECT_EQ(first[1].fontSize, 30);
  gui.releasePictures();

  PictureRef pic = g.addPicture("pic");
  gui.beginFrame(800, 600, g.runtime->input());
  gui.beginComponent(nullptr);
  gui.drawTexture({1, 2, 3, 4}, pic);
  gui.box({5, 6, 7, 8});
  const std::vector<GuiDraw>& second = gui.takeDraws();
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].kind, GuiDraw::Texture);
  EXPECT_EQ(second[0].picture, pic);
  EXPECT_TRUE(second[0].text.empty());
  EXPECT_FALSE(second[0].hot);
  EXPECT_EQ(second[0].depth, 0);
  EXPECT_EQ(second[0].fontSize, 0);
  EXPECT_EQ(second[1].kind, GuiDraw::Box);
  EXPECT_EQ(second[1].picture, nullptr);
  EXPECT_FALSE(second[1].focused);
  EXPECT_EQ(second[1].rect.x, 5);
  const auto& d = gui.lastDump();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].path, "GUI/texture1");
  EXPECT_EQ(d[0].what, "pic");
  EXPECT_EQ(d[1].path, "GUI/box2");
  gui.releasePictures();
  EXPECT_EQ(pic.use_count(), 2) << "the drawn list lets go of the picture (the test and the store keep it)";
}
