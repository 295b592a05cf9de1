// The shipped front-end scenes played as the desktop runner plays them (a phone, the mouse as
// finger 0): the game starts on its home screen and every button leads where it should.
#include <gtest/gtest.h>

#include <memory>

#include "ads/store_links.h"
#include "frontend/button_home.anasayfa.h"
#include "frontend/anasayfaasil.h"
#include "frontend/tanitim.h"
#include "frontend/yaziyaz.h"
#include "levelplay/LevelManager.h"
#include "platform/gui/gui.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/web/curl_web.h"
#include "tests/platform/web/http_server.h"
#include "tests/scenario/shipped_game.h"

using namespace zb;
using namespace zb::test;

namespace {

// A shipped game on a screen of the given size with the real game settings loaded. It is offline
// until useWeb() is called. The clicking helpers work on whatever scene is current at the moment
// of the call.
class Player : public ShippedGame {
 public:
  explicit Player(int W = 1280, int H = 720) {
    runtime->setScreenSize(W, H);
    std::string err;
    EXPECT_TRUE(program.settings.loadFile(std::string(ZB_TEST_ASSET_DIR) + "/settings/game.toml", &err)) << err;
  }
  // The runtime lives in the base class and would otherwise outlast `web`, a member of this class,
  // while the program still holds a raw pointer to it. Resetting it here tears the runtime down
  // first.
  ~Player() { runtime.reset(); }

  // Opens a scene and lets it start and place its images.
  bool open(const std::string& name) {
    // A true result says that the scene loaded, not that it is still the current one: offline,
    // opening "anasayfa" ends on "anasayfaa", so tests check scene() separately.
    if (!load(name)) return false;
    frame();
    if (web) {
      web->drain(10000);  // the connectivity check, off the frame thread
      // Answered, the pop-up's pictures decode on workers while the frames go on, and it shows
      // once all three are in; a player sees it a frame or two later, these frames take no time.
      frame();
      // Scenes without the pop-up go through here too, so a missing object, image or picture is
      // skipped. Waiting on the decoders keeps the result from depending on how fast the workers
      // are.
      for (const char* name : {"Popup/Picture", "Popup/Download", "Popup/Close"}) {
        SceneObject* object = find(name);
        OverlayImage* image = object ? object->get<OverlayImage>() : nullptr;
        if (image && image->picture && image->picture->decoding.valid()) image->picture->decoding.wait();
      }
    }
    frames(2);
    return true;
  }
  std::string scene() const { return runtime->sceneName(); }
  SceneObject* find(const std::string& path) const { return runtime->scene()->find(path); }
  bool shown(const std::string& path) const {
    // A missing object counts as not shown, so an EXPECT_FALSE on this also passes for a path that
    // is not in the scene.
    SceneObject* o = find(path);
    return o && o->shown();
  }
  Vec2 centre(const std::string& path) const {
    SceneObject* o = find(path);
    EXPECT_NE(o, nullptr) << path;
    // The object must carry an OverlayImage. A missing object fails the expectation above and
    // yields the zero point, so the test runs on and reports its later mismatches as well.
    return o ? o->get<OverlayImage>()->drawnRect().center() : Vec2{};
  }
  // The mouse pressed and released at p, then a frame for the next scene to start.
  void click(Vec2 p) {
    // Press and release go in separate frames, so the game sees the finger down before it sees it
    // lifted.
    frame({mouseDown(p.x, p.y)});
    frame({mouseUp(p.x, p.y)});
    frame();
  }
  void clickImage(const std::string& path) { click(centre(path)); }
  // GUI rectangles count y from the opposite edge to the mouse, hence the flip: on a 720 high
  // screen a centre at y 100 is clicked at y 620.
  void clickGui(Rect r) { click({r.center().x, static_cast<float>(runtime->height()) - r.center().y}); }
  // Call this before open(), which waits for the connectivity answer only when `web` is set. The
  // page given replaces the one from the settings file, so the check goes to the test's own
  // server.
  void useWeb(const std::string& page) {
    web = makeCurlWeb(log);
    program.web = web.get();
    program.settings.set("net.connectivity_page", page);
  }
  std::unique_ptr<Web> web;
};

// The expected address is built from the same settings the game reads, so the tests check which
// link was opened without repeating the addresses themselves.
std::string link(Player& g, StoreLink which) {
  std::string l;
  EXPECT_TRUE(buildStoreLink(g.program.settings, which, &l, nullptr));
  return l;
}

}  // namespace

TEST(ShippedFrontEnd, StartsOnTheHomeScreenAndGoesOfflineWithoutAConnection) {
  Player g;
  EXPECT_EQ(g.program.settings.get("game.first_scene"), "anasayfa");
  // No useWeb() here, so there is no connection to find and the first scene hands over to
  // "anasayfaa", the offline home.
  ASSERT_TRUE(g.open("anasayfa"));
  EXPECT_EQ(g.scene(), "anasayfaa");
  for (const char* img : {"Home/Large/Start", "Home/Large/Free", "Home/Large/More", "Home/Large/Exit",
                          "Home/Large/Policy", "Home/Large/Strip"})
    EXPECT_TRUE(g.shown(img)) << img;
  EXPECT_TRUE(g.links.opened.empty()) << "no redirect while offline";
}

TEST(ShippedFrontEnd, OfflineHomeImagesLeadWhereTheyShould) {
  struct Case {
    const char* image;
    const char* scene;
    bool link;
    StoreLink which;
    bool quits;
  } cases[] = {
      {"Home/Large/Start", "main_menu", false, StoreLink::ownGame, false},
      {"Home/Large/Free", "free", false, StoreLink::ownGame, false},
      {"Home/Large/LanguageEn", "dilsectr", false, StoreLink::ownGame, false},
      {"Home/Large/LanguageTr", "dilsectr", false, StoreLink::ownGame, false},
      {"Home/Large/Name", "yaziyaz", false, StoreLink::ownGame, false},
      {"Home/Large/More", "anasayfaa", true, StoreLink::developerPage, false},
      {"Home/Large/Policy", "anasayfaa", true, StoreLink::privacyPage, false},
      {"Home/Large/Strip", "anasayfaa", true, StoreLink::siblingStrip, false},
      {"Home/Large/Exit", "anasayfaa", false, StoreLink::ownGame, true},
  };
  // Each row gets a fresh player, so a link, a quit or a scene change from one image cannot
  // satisfy the check for the next. `which` counts only where `link` is true.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    Player g;
    ASSERT_TRUE(g.open("anasayfaa"));
    g.clickImage(c.image);
    EXPECT_EQ(g.scene(), c.scene);
    // The whole list is compared, so a row without a link also proves that its image opened
    // nothing.
    EXPECT_EQ(g.links.opened, c.link ? std::vector<std::string>{link(g, c.which)} : std::vector<std::string>{});
    EXPECT_EQ(g.links.quitCalled, c.quits);
  }
}

TEST(ShippedFrontEnd, OnlineHomeShowsThePopupFirstAndRedirectsOnceAfterIt) {
  // Declared before the player and therefore destroyed after it, so the server is still there
  // while the player shuts down.
  HttpServer server;
  ASSERT_TRUE(server.start());
  server.route("/", HttpRoute{});
  Player g;
  g.useWeb(server.url("/"));
  ASSERT_TRUE(g.open("anasayfa"));
  EXPECT_EQ(g.scene(), "anasayfa");
  EXPECT_TRUE(g.shown("Popup/Picture"));
  EXPECT_FALSE(g.shown("Home"));
  g.clickImage("Popup/Close");
  EXPECT_FALSE(g.shown("Popup/Picture"));
  EXPECT_TRUE(g.shown("Home/Large/Start"));
  EXPECT_EQ(g.links.opened, std::vector<std::string>{link(g, StoreLink::siblingRedirect)});
  g.clickImage("Home/Large/Start");
  EXPECT_EQ(g.scene(), "main_menu");

  // Back home again: the pop-up comes up again, its download button opens the promoted game.
  ASSERT_TRUE(g.open("anasayfa"));
  // The same player goes on, so its list of opened links carries over from the first visit.
  // Exactly two entries afterwards, the redirect and then the promotion, show that the second
  // visit did not redirect again.
  g.clickImage("Popup/Download");
  EXPECT_TRUE(g.shown("Home/Large/Start"));
  EXPECT_EQ(g.links.opened, (std::vector<std::string>{link(g, StoreLink::siblingRedirect),
                                                      link(g, StoreLink::siblingPromotion)}));
}

TEST(ShippedFrontEnd, SmallScreensGetTheButtonMenus) {
  {
    Player g(800, 350);
    ASSERT_TRUE(g.open("anasayfaa"));
    EXPECT_FALSE(g.shown("Home/Large"));
    ASSERT_TRUE(g.shown("Home/Small"));
    EXPECT_NE(g.find("Home/Small")->get<anasayfaasil>(), nullptr);
    // The link button goes first because button 0 leaves the scene. The rectangles come from the
    // game's own layout function, which must be given the same 800 by 350 as the player.
    g.clickGui(olderHomeButtonsLayout(800, 350).buttons[1]);
    EXPECT_EQ(g.links.opened, std::vector<std::string>{link(g, StoreLink::siblingPelorix)});
    g.clickGui(olderHomeButtonsLayout(800, 350).buttons[0]);
    EXPECT_EQ(g.scene(), "main_menu");
  }
  {
    HttpServer server;
    ASSERT_TRUE(server.start());
    server.route("/", HttpRoute{});
    Player g(800, 350);
    g.useWeb(server.url("/"));
    ASSERT_TRUE(g.open("anasayfa"));
    g.clickImage("Popup/Close");
    ASSERT_TRUE(g.shown("Home/Small"));
    EXPECT_NE(g.find("Home/Small")->get<button_home::anasayfa>(), nullptr);
    g.clickGui(homeButtonsLayout(800, 350).buttons[1]);
    // Only the last link is compared, since closing the pop-up while online has already opened the
    // redirect.
    EXPECT_EQ(g.links.opened.back(), link(g, StoreLink::ownGame));
    g.clickGui(homeButtonsLayout(800, 350).buttons[0]);
    EXPECT_EQ(g.scene(), "main_menu");
  }
}

TEST(ShippedFrontEnd, FreeDriveHasNoClockAndLeadsHomeOrToTheLevels) {
  Player g;
  ASSERT_TRUE(g.open("free"));
  // Enough frames for a running clock to have written something into the label or ended the level.
  g.frames(150);
  EXPECT_EQ(g.find("UI/TimerLabel")->get<OverlayText>()->text, "");
  EXPECT_FALSE(levelRunState(g.program).gameEnded);
  EXPECT_TRUE(g.find("Truck/Body") != nullptr);
  EXPECT_EQ(g.runtime->componentErrors(), 0u);
  g.clickImage("LevelsButton");
  EXPECT_EQ(g.scene(), "main_menu");
  ASSERT_TRUE(g.open("free"));
  g.clickImage("HomeButton");
  EXPECT_EQ(g.scene(), "anasayfaa");  // home, offline here
}

TEST(ShippedFrontEnd, LanguageSelectionStoresTheChoice) {
  struct Case {
    const char* scene;
    const char* button;
    const char* dil;
    const char* entry;
  } cases[] = {{"dilsectr", "English", "eng", "girissayfasieng"},
               {"dilsectr", "Turkish", "tr", "girissayfasitr"},
               {"dilseceng", "English", "eng", "girissayfasieng"},
               {"dilseceng", "Turkish", "tr", "girissayfasitr"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scene << " " << c.button);
    Player g;
    ASSERT_TRUE(g.open(c.scene));
    g.clickImage(c.button);
    EXPECT_EQ(g.scene(), c.entry);
    EXPECT_EQ(g.memoryPrefs.getString("dil", ""), c.dil);
  }
  Player g;
  ASSERT_TRUE(g.open("dilseceng"));
  g.clickImage("HomeButton");
  EXPECT_EQ(g.scene(), "anasayfaa");
}

TEST(ShippedFrontEnd, EntryScreensShowThePromotionThenTheirButtonsWork) {
  struct Case {
    const char* button;
    const char* scene;  // nullptr: stays, opening a link
  } cases[] = {{"Elements/Menu/Play", "main_menu"},
               {"Elements/Menu/Language", nullptr},
               {"Elements/Menu/More", nullptr},
               {"Elements/Menu/Name", "yaziyaz"},
               {"Elements/HomeButton", "anasayfaa"}};
  for (const char* variant : {"girissayfasieng", "girissayfasitr"})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << variant << " " << c.button);
      Player g;
      // The stored language is set to match the entry screen under test, so the two do not
      // disagree.
      g.memoryPrefs.setString("dil", std::string(variant) == "girissayfasieng" ? "eng" : "tr");
      ASSERT_TRUE(g.open(variant));
      EXPECT_FALSE(g.shown("Elements"));
      auto* promo = g.find("Promotion")->get<tanitim>();
      // The close button's place depends on the promotion texture's size as well as the screen's,
      // so both are passed in. The 1280 by 720 must match the player's default size.
      Rect close = tanitimCloseButton(1280, 720, promo->tanitimTexture->rect.width, promo->tanitimTexture->rect.height);
      g.clickGui(close);
      ASSERT_TRUE(g.shown("Elements"));
      // Closing the promotion opens no link, which lets the More row below expect exactly one.
      EXPECT_TRUE(g.links.opened.empty());
      g.clickImage(c.button);
      // The null scene in the Language row is not used. The target hangs on the variant:
      // girissayfasieng leads to dilseceng and girissayfasitr to dilsectr.
      if (std::string(c.button) == "Elements/Menu/Language") {
        EXPECT_EQ(g.scene(), std::string(variant) == "girissayfasieng" ? "dilseceng" : "dilsectr");
      } else if (std::string(c.button) == "Elements/Menu/More") {
        EXPECT_EQ(g.links.opened, std::vector<std::string>{link(g, StoreLink::phoneStorePublisher)});
      } else {
        EXPECT_EQ(g.scene(), c.scene);
      }
    }
}

TEST(ShippedFrontEnd, EntryScreenPromotionTouchOpensTheSiblingGame) {
  Player g;
  ASSERT_TRUE(g.open("girissayfasitr"));
  // Touching the promotion does two things: it opens the link and also clears the way to the menu,
  // as closing it would.
  g.clickImage("Promotion/Touch");
  EXPECT_EQ(g.links.opened, std::vector<std::string>{link(g, StoreLink::siblingPromotion)});
  EXPECT_TRUE(g.shown("Elements"));
}

TEST(ShippedFrontEnd, NameEntryTypesSavesAndShowsTheName) {
  Player g;
  g.memoryPrefs.setString("dil", "eng");
  ASSERT_TRUE(g.open("yaziyaz"));
  YaziyazLayout l = yaziyazLayout(1280, 720);
  g.clickGui(l.field);
  InputEvent erase;
  erase.type = InputEvent::Text;
  // The backspaces and the new name travel in one text event. The saved name is exactly "Mehmet"
  // only if eleven backspaces are enough to clear what the field held before.
  erase.text = std::string(11, '\b') + "Mehmet";
  g.frame({erase});
  g.clickGui(l.save);
  EXPECT_EQ(g.scene(), "girissayfasieng");
  EXPECT_EQ(g.memoryPrefs.getString("yazi", ""), "Mehmet");
  // Opening the scene again shows that the name is read back from the store onto the board, not
  // merely kept by the scene that saved it.
  ASSERT_TRUE(g.open("yaziyaz"));
  EXPECT_EQ(g.find("Board")->get<OverlayText>()->text, "Mehmet");
  g.clickImage("HomeButton");
  EXPECT_EQ(g.scene(), "anasayfaa");
}
