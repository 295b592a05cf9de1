// The home screens: which touches or presses each one reads on which platform, and where each
// of their buttons leads.
#include <gtest/gtest.h>

#include "frontend/anamenuyadon.h"
#include "frontend/anasayfaasil.h"
#include "frontend/button_home.anasayfa.h"
#include "frontend/ikincimenu.h"
#include "frontend/languages.h"
#include "frontend/telefonmenu.h"
#include "platform/overlay/overlay.h"
#include "tests/frontend/frontend_fixture.h"

using namespace zb;
using namespace zb::test;

namespace {

// The image home screen with its six images in the home-screen places, anchored bottom-left.
constexpr const char* kImageHome = R"(
[[object]]
name = "Background"
[[object.component]]
type = "OverlayImage"
[[object.component]]
type = "mainmenu_dizayn"
tipoBoton = "anasayfaekran"
[[object]]
name = "Start"
[[object.component]]
type = "OverlayImage"
[[object.component]]
type = "mainmenu_dizayn"
tipoBoton = "start"
[[object]]
name = "Free"
[[object.component]]
type = "OverlayImage"
[[object.component]]
type = "mainmenu_dizayn"
tipoBoton = "free"
[[object]]
name = "More"
[[object.component]]
type = "OverlayImage"
[[object.component]]
type = "mainmenu_dizayn"
tipoBoton = "more"
[[object]]
name = "Exit"
[[object.component]]
type = "OverlayImage"
[[object.component]]
type = "mainmenu_dizayn"
tipoBoton = "exit"
[[object]]
name = "Policy"
[[object.component]]
type = "OverlayImage"
[[object.component]]
type = "mainmenu_dizayn"
tipoBoton = "policy"
[[object]]
name = "Loading"
[[object.component]]
type = "OverlayText"
text = "LOADING.."
textEnabled = false
[[object]]
name = "BannerHide"
shown = false
[[object]]
name = "Home"
[[object.component]]
type = "image_home::anasayfa"
img_policy = "Policy"
img_start = "Start"
img_free = "Free"
img_more = "More"
img_exit = "Exit"
img_arka = "Background"
txtloading = "Loading"
banergizle = "BannerHide"
)";

// The home-screen images must sit in front of the background for the hit test to mean them;
// the background covers the whole screen, so a point on an image also lies on the background.
struct ImageCase {
  const char* image;
  const char* scene;  // loaded, or "" when the image opens a link or quits
  // Null means the touch must open nothing; the test then checks that the list of opened links is
  // empty.
  const char* link;
  bool quits;
  // True when the touch must switch on BannerHide, which starts hidden in the scene. The table's
  // test can look at it only while "screen" is still loaded, so for Start and Free the flag goes
  // unchecked there.
  bool hidesBanner;
};

// The fixture's open() loads the scene under test as "screen", so that name here means staying
// put. More shows BannerHide without leaving the scene, while Policy and Exit leave it hidden.
const ImageCase kImageCases[] = {
    {"Start", "main_menu", nullptr, false, true},
    {"Free", "free", nullptr, false, true},
    {"More", "screen", kDeveloperLink, false, true},
    {"Policy", "screen", kPrivacyLink, false, false},
    {"Exit", "screen", nullptr, true, false},
};

}  // namespace

TEST(ImageHome, EachImageLeadsWhereItShouldOnAPhone) {
  for (PlatformId p : {PlatformId::Android, PlatformId::IPhone})
    for (const ImageCase& c : kImageCases) {
      SCOPED_TRACE(testing::Message() << platformName(p) << " " << c.image);
      FrontGame g(p);
      ASSERT_TRUE(g.open(kImageHome));
      // A finger going down is enough: no release is sent, and the scene, link and quit results
      // are read after this single frame. The point also lies on the background, which must not
      // swallow the touch.
      g.frame({fingerDown(0, g.centre(c.image).x, g.centre(c.image).y)});
      EXPECT_EQ(g.scene(), c.scene);
      if (c.link) {
        EXPECT_EQ(g.links.opened, std::vector<std::string>{c.link});
      } else {
        EXPECT_TRUE(g.links.opened.empty());
      }
      EXPECT_EQ(g.links.quitCalled, c.quits);
      // After Start or Free the loaded scene holds just the object "Arrived", so there is no
      // BannerHide left to ask.
      if (g.scene() == "screen") {
        EXPECT_EQ(g.find("BannerHide")->shownSelf(), c.hidesBanner);
      }
    }
}

TEST(ImageHome, FreeResetsTheAdCounterAndShowsTheLoadingText) {
  FrontGame g;
  // The counter starts at 6 so that the 1 expected below proves a write; neither the old value nor
  // the read's default of 0 could pass for it.
  g.memoryPrefs.setInt("carpmak", 6);
  ASSERT_TRUE(g.open(kImageHome));
  Vec2 p = g.centre("Free");
  // With "free" unable to load, the home screen survives the request and its text, images and
  // banner can still be inspected. A successful load would have replaced them.
  g.block("free");
  g.frame({fingerDown(0, p.x, p.y)});
  EXPECT_TRUE(g.asked("free"));
  EXPECT_EQ(g.memoryPrefs.getInt("carpmak", 0), 1);
  EXPECT_TRUE(g.get<OverlayText>("Loading")->textEnabled);
  for (const char* img : {"Background", "Start", "Free", "More", "Exit"})
    EXPECT_FALSE(g.get<OverlayImage>(img)->imageEnabled) << img;
  // Policy is the one image left on when the loading text takes over, so a loop that switched off
  // the whole set would fail here.
  EXPECT_TRUE(g.get<OverlayImage>("Policy")->imageEnabled);
  EXPECT_TRUE(g.find("BannerHide")->shownSelf());
}

TEST(ImageHome, IgnoresTheMouseAndTouchesOffThePhones) {
  for (PlatformId p : {PlatformId::Desktop, PlatformId::WindowsEditor}) {
    FrontGame g(p);
    ASSERT_TRUE(g.open(kImageHome));
    // Both kinds of input are tried on the same spot, because off the phones this screen must
    // ignore real touches as well as the mouse. One game serves the whole list, since nothing
    // tried may change the scene.
    for (const char* img : {"Start", "More", "Policy", "Exit"}) {
      g.click(g.centre(img));
      g.tap(g.centre(img));
    }
    EXPECT_EQ(g.scene(), "screen") << platformName(p);
    EXPECT_TRUE(g.links.opened.empty());
    EXPECT_FALSE(g.links.quitCalled);
  }
}

TEST(ImageHome, ATouchThatMovesOntoAnImageDoesNothing) {
  FrontGame g;
  ASSERT_TRUE(g.open(kImageHome));
  Vec2 p = g.centre("Policy");
  // The finger lands at (640, 20), away from Policy, and slides onto it before lifting. Only the
  // landing point counts, so neither the move nor the release over the image may open the privacy
  // page.
  g.frame({fingerDown(0, 640, 20)});
  g.frame({fingerMove(0, p.x, p.y)});
  g.frame({fingerUp(0, p.x, p.y)});
  EXPECT_TRUE(g.links.opened.empty());
}

TEST(ImageHome, TwoTouchesInOneFrameActTwice) {
  FrontGame g;
  ASSERT_TRUE(g.open(kImageHome));
  Vec2 more = g.centre("More"), policy = g.centre("Policy");
  // Finger 0 is on Policy and finger 1 on More, and the expected list has the links in that same
  // order: the screen handles the touches one after the other and does not stop at the first hit.
  g.frame({fingerDown(0, policy.x, policy.y), fingerDown(1, more.x, more.y)});
  EXPECT_EQ(g.links.opened, (std::vector<std::string>{kPrivacyLink, kDeveloperLink}));
}

TEST(ImageHome, BackKeyDoesNothing) {
  FrontGame g;
  ASSERT_TRUE(g.open(kImageHome));
  InputEvent back;
  back.type = InputEvent::KeyDown;
  back.key = "Escape";
  g.frame({back});
  // A second frame without input gives a late reaction to the key the chance to show before the
  // scene and the quit flag are checked.
  g.frame();
  EXPECT_EQ(g.scene(), "screen");
  EXPECT_FALSE(g.links.quitCalled);
}

namespace {

constexpr const char* kButtonHome = "[[object]]\nname = \"Home\"\n[[object.component]]\ntype = \"button_home::anasayfa\"\n";
constexpr const char* kOlderHome =
    "[[object]]\nname = \"Home\"\n[[object.component]]\ntype = \"anasayfaasil\"\n";

}  // namespace

TEST(ButtonHome, LayoutAndFontSizeFollowTheScreen) {
  HomeButtonsLayout l = homeButtonsLayout(1280, 720);
  EXPECT_EQ(l.fontSize, 40);
  // The rows match 720 divided by 5, 2.6, 1.77 and 1.35, so the spacing is uneven and a fixed step
  // between buttons would not reproduce it. Rounding the rows to whole pixels would miss the 0.001
  // tolerance.
  const float ys[4] = {144, 276.923f, 406.780f, 533.333f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(l.buttons[i].x, 800);
    EXPECT_NEAR(l.buttons[i].y, ys[i], 0.001f);
    EXPECT_NEAR(l.buttons[i].width, 378.947f, 0.001f);
    EXPECT_FLOAT_EQ(l.buttons[i].height, 90);
  }
  // Both font sizes are a 32nd of the width: 1280 / 32 = 40 and 800 / 32 = 25. The second screen
  // has another shape, which rules out a size taken from the height.
  EXPECT_EQ(homeButtonsLayout(800, 480).fontSize, 25);
  // The older menu's height and first row are whole-number divisions.
  HomeButtonsLayout old = olderHomeButtonsLayout(1917, 1079);
  // 1079 / 5 is 215.8 and 1079 / 8 is 134.875; whole-number division drops the fractions to give
  // 215 and 134. The odd screen size is chosen to expose this, as 720 divides evenly by both. The
  // second row keeps real division: 1079 / 2.6 = 415.
  EXPECT_FLOAT_EQ(old.buttons[0].y, 215);
  EXPECT_FLOAT_EQ(old.buttons[0].height, 134);
  EXPECT_NEAR(old.buttons[0].x, 1236.774f, 0.001f);
  EXPECT_NEAR(old.buttons[1].y, 415.0f, 0.001f);
}

TEST(ButtonHome, LabelsInEnglishAndEachButtonLeadsWhereItShould) {
  struct Case {
    int button;
    const char* scene;
    const char* link;
    bool quits;
  } cases[] = {
      {0, "main_menu", nullptr, false},
      {1, "screen", kOwnLink, false},
      {2, "screen", kSecondDeveloperLink, false},
      {3, "screen", nullptr, true},
  };
  // The GUI buttons take the primary pointer on every platform.
  for (PlatformId p : {PlatformId::Android, PlatformId::Desktop, PlatformId::WindowsEditor})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << platformName(p) << " button " << c.button);
      FrontGame g(p);
      // Blocking the level menu keeps the component alive after PLAY is pressed. The pointer taken
      // below would otherwise outlive its scene when the label is read again.
      g.block("main_menu");
      ASSERT_TRUE(g.open(kButtonHome));
      auto* home = g.get<button_home::anasayfa>("Home");
      EXPECT_EQ(home->hangidil, "eng");
      // Joining the four labels checks them in one comparison: PLAY, ZEMBRAVO, MORE and EXIT.
      EXPECT_EQ(home->oyna + home->dil + home->more + home->cikis, "PLAYZEMBRAVOMOREEXIT");
      g.press(homeButtonsLayout(1280, 720).buttons[c.button]);
      EXPECT_EQ(g.asked("main_menu"), std::string(c.scene) == "main_menu");
      EXPECT_EQ(home->oyna, c.button == 0 ? "LOADING.." : "PLAY");
      EXPECT_EQ(g.links.opened, c.link ? std::vector<std::string>{c.link} : std::vector<std::string>{});
      EXPECT_EQ(g.links.quitCalled, c.quits);
    }
}

TEST(ButtonHome, AnUnknownCodeKeepsThePlayLabelButStillLoads) {
  FrontGame g;
  g.block("main_menu");
  ASSERT_TRUE(g.open(kButtonHome));
  auto* home = g.get<button_home::anasayfa>("Home");
  // The language code is compared with its case, so "Eng" is not "eng". The press then finds no
  // loading label to put up, yet the request for the level menu must still go out.
  home->hangidil = "Eng";
  g.press(homeButtonsLayout(1280, 720).buttons[0]);
  EXPECT_EQ(home->oyna, "PLAY");
  EXPECT_TRUE(g.asked("main_menu"));
}

TEST(OlderHome, IconPulsesUpRestsAndComesBack) {
  FrontGame g(PlatformId::Android, 1300, 720);
  ASSERT_TRUE(g.open(kOlderHome));
  auto* home = g.get<anasayfaasil>("Home");
  // The first frame already ran one pulse step after the start set the width to W/6.5.
  EXPECT_NEAR(home->genislik, 200.4f, 0.001f);
  // The width grows by 0.4 a frame: 200 at the start, 200.4 after the opening frame, and 200 + 35
  // * 0.4 = 214 once these 34 frames have brought the step count to 35.
  g.frames(34);
  EXPECT_EQ(home->say, 35);
  EXPECT_NEAR(home->genislik, 214.0f, 0.01f);
  g.frame();  // the rest at the top
  EXPECT_FALSE(home->durum);
  EXPECT_NEAR(home->genislik, 214.0f, 0.01f);
  // The way down mirrors the way up: 35 frames of 0.4 bring 214 back to 200 and the count to 0.
  // With one resting frame at each end, a full pulse takes 72 frames.
  g.frames(35);
  EXPECT_EQ(home->say, 0);
  EXPECT_NEAR(home->genislik, 200.0f, 0.01f);
  g.frame();  // the rest at the bottom
  EXPECT_TRUE(home->durum);
  g.frame();
  EXPECT_EQ(home->say, 1);
}

TEST(OlderHome, EachButtonAndTheIconLeadWhereTheyShould) {
  struct Case {
    int button;  // 4 is the icon
    const char* scene;
    const char* link;
    bool quits;
  } cases[] = {
      {0, "main_menu", nullptr, false},   {1, "screen", kPelorixLink, false}, {2, "screen", kSearchLink, false},
      {3, "screen", nullptr, true},       {4, "screen", kOwnLink, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    FrontGame g;
    ASSERT_TRUE(g.open(kOlderHome));
    // Only the centre of the icon's rect is used. It is (40, 40) from the top-left, which press()
    // turns into (40, 680) from the bottom-left on this 720-pixel-high screen.
    Rect r = c.button < 4 ? olderHomeButtonsLayout(1280, 720).buttons[c.button] : Rect{10, 10, 60, 60};
    g.press(r);
    EXPECT_EQ(g.scene(), c.scene);
    EXPECT_EQ(g.links.opened, c.link ? std::vector<std::string>{c.link} : std::vector<std::string>{});
    EXPECT_EQ(g.links.quitCalled, c.quits);
  }
}

namespace {

// The two images are placed apart so that a press hits just one. Only the Home button is given a
// BannerHide object to show; the Levels button has none.
constexpr const char* kMenuButtons = R"(
[[object]]
name = "BannerHide"
shown = false
[[object]]
name = "Home"
[[object.component]]
type = "OverlayImage"
rect = [100, 100, 80, 80]
[[object.component]]
type = "ikincimenu"
banergizle = "BannerHide"
[[object]]
name = "Levels"
[[object.component]]
type = "OverlayImage"
rect = [300, 100, 80, 80]
[[object.component]]
type = "anamenuyadon"
)";

}  // namespace

TEST(MenuButtons, PhonesTakeTouchesElsewhereTheMouse) {
  struct Case {
    PlatformId platform;
    // Whether the input tracker may present the mouse as a finger. It is off in the phone's mouse
    // row, since the press would otherwise arrive as a touch and the button would act.
    bool mouseAsFinger;
    bool useMouse;
    bool acts;
    // Expected for the Home button alone. On the desktop platforms the same button changes scene
    // without showing BannerHide.
    bool hidesBanner;
  } cases[] = {
      {PlatformId::Android, true, false, true, true},
      {PlatformId::IPhone, true, false, true, true},
      {PlatformId::Android, false, true, false, false},  // a phone has no mouse
      {PlatformId::Desktop, false, true, true, false},
      {PlatformId::WindowsEditor, false, true, true, false},
      {PlatformId::Desktop, false, false, false, false},  // a touch on the desktop build
      {PlatformId::WindowsEditor, false, false, false, false},
  };
  for (const Case& c : cases)
    for (const char* button : {"Home", "Levels"}) {
      SCOPED_TRACE(testing::Message() << platformName(c.platform) << " " << button << (c.useMouse ? " mouse" : " touch"));
      FrontGame g(c.platform);
      g.runtime->inputTracker().setMouseAsFinger(c.mouseAsFinger);
      // Both targets are blocked so that the current scene stays loaded, which lets the log tell
      // whether the change was requested and lets BannerHide be examined afterwards.
      g.block("anasayfa");
      g.block("main_menu");
      ASSERT_TRUE(g.open(kMenuButtons));
      Vec2 p = g.centre(button);
      g.frame({c.useMouse ? mouseDown(p.x, p.y) : fingerDown(0, p.x, p.y)});
      std::string target = std::string(button) == "Home" ? "anasayfa" : "main_menu";
      EXPECT_EQ(g.asked(target), c.acts);
      EXPECT_EQ(g.find("BannerHide")->shownSelf(), c.acts && c.hidesBanner && target == "anasayfa");
    }
}

TEST(TelefonMenu, SmallMenuUpTo350PixelsHigh) {
  // Heights 350 and 351 sit on either side of the switch, so 350 itself still belongs to the small
  // menu; 240 and 720 are well inside each range.
  struct Case {
    int H;
    bool large;
  } cases[] = {{350, false}, {351, true}, {240, false}, {720, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.H);
    FrontGame g(PlatformId::Android, 800, c.H);
    // Both start the other way round, so each switch is seen.
    ASSERT_TRUE(g.open(std::string("[[object]]\nname = \"Big\"\nshown = ") + (c.large ? "false" : "true") +
                       "\n[[object]]\nname = \"Small\"\nshown = " + (c.large ? "true" : "false") +
                       "\n[[object]]\nname = \"Chooser\"\n[[object.component]]\ntype = \"telefonmenu\"\n"
                       "buyuk = \"Big\"\nkucuk = \"Small\"\n"));
    EXPECT_EQ(g.find("Big")->shownSelf(), c.large);
    EXPECT_EQ(g.find("Small")->shownSelf(), !c.large);
  }
}
