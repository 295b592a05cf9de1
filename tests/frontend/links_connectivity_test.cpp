// Store links from the settings file, the sibling-game image, the one-time redirect, and the
// home screen pop-up's connectivity check against a local server and a closed port.
#include <gtest/gtest.h>

#include <cctype>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

#include "ads/rekdirect.h"
#include "ads/reklam.h"
#include "ads/store_links.h"
#include "frontend/ortala.h"
#include "frontend/ortalabuton.h"
#include "platform/overlay/overlay.h"
#include "platform/render/sdl_image_decoder.h"
#include "platform/web/curl_web.h"
#include "tests/frontend/frontend_fixture.h"
#include "tests/platform/web/http_server.h"

using namespace zb;
using namespace zb::test;

TEST(StoreLinks, TheShippedSettingsGiveEveryLinkInItsWrittenForm) {
  Settings s;
  std::string err;
  ASSERT_TRUE(s.loadFile(std::string(ZB_TEST_ASSET_DIR) + "/settings/game.toml", &err)) << err;
  struct Case {
    StoreLink which;
    const char* prefix;
  } cases[] = {
      {StoreLink::ownGame, "market://details?id="},
      {StoreLink::siblingPelorix, "market://details?id="},
      {StoreLink::siblingPromotion, "market://details?id="},
      {StoreLink::siblingStrip, "market://details?id="},
      {StoreLink::siblingRedirect, "market://details?id="},
      {StoreLink::publisherSearch, "market://search?q=pub:\""},
      {StoreLink::developerPage, "https://"},
      {StoreLink::secondDeveloperPage, "https://"},
      {StoreLink::privacyPage, "https://"},
      {StoreLink::phoneStorePublisher, "https://"},
  };
  // A set drops repeats, so its final size equals the number of cases only if no two kinds of link
  // share an address, as they would if an id had been copied from one setting to another.
  std::set<std::string> distinct;
  for (const Case& c : cases) {
    std::string link, why;
    ASSERT_TRUE(buildStoreLink(s, c.which, &link, &why)) << why;
    // rfind with position 0 can match only at the start of the string, which makes this a test for
    // the prefix.
    EXPECT_EQ(link.rfind(c.prefix, 0), 0u) << link;
    EXPECT_TRUE(linkSchemeAllowed(link)) << link;
    std::string lower;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char may hold.
    for (char ch : link) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_NE(lower.find("zembravo"), std::string::npos) << link;
    distinct.insert(link);
  }
  EXPECT_EQ(distinct.size(), std::size(cases)) << "four sibling games, two developer accounts: all different";
  std::string search;
  ASSERT_TRUE(buildStoreLink(s, StoreLink::publisherSearch, &search, nullptr));
  // The space in the publisher's name is percent-encoded, while the quotes around the name stay as
  // they are.
  EXPECT_EQ(search, "market://search?q=pub:\"Zembravo%20Games\"");
  // Ids are joined straight onto the developer pages, as "dev?id=" and "111" give "dev?id=111" in
  // the fixture, so a page without the closing "=" would yield a different address.
  for (const char* key : {"store.developer_page", "store.phone_store_publisher_page", "store.details_page"})
    EXPECT_EQ(s.get(key).back(), '=') << key << " ends in its id parameter";
  EXPECT_EQ(s.get("game.first_scene"), "anasayfa");
  EXPECT_EQ(s.get("net.connectivity_page").rfind("https://", 0), 0u);
}

TEST(StoreLinks, ValuesThatWouldChangeALinkBuildNone) {
  // Each row holds just the settings its link needs, with one value spoiled: an empty id, an "&"
  // that would add a second parameter, an empty part between dots, a quote that would end the
  // quoted name early, a page not ending in "=", a space inside an id, and an empty page.
  struct Case {
    const char* toml;
    StoreLink which;
  } cases[] = {
      {"[store]\npackage_id = \"\"\n", StoreLink::ownGame},
      {"[store]\npackage_id = \"com.x&id=evil\"\n", StoreLink::ownGame},
      {"[store]\npackage_id = \"com..x\"\n", StoreLink::ownGame},
      {"[store]\npublisher_name = \"A\\\" B\"\n", StoreLink::publisherSearch},
      {"[store]\ndeveloper_page = \"https://x.example/dev\"\ndeveloper_id = \"1\"\n", StoreLink::developerPage},
      {"[store]\ndeveloper_page = \"https://x.example/dev?id=\"\ndeveloper_id = \"1 2\"\n", StoreLink::developerPage},
      {"[web]\nprivacy_page = \"\"\n", StoreLink::privacyPage},
  };
  for (const Case& c : cases) {
    Settings s;
    ASSERT_TRUE(s.loadText(c.toml, "case", nullptr));
    std::string link, why;
    EXPECT_FALSE(buildStoreLink(s, c.which, &link, &why)) << c.toml << " gave " << link;
    // A refusal must come with a reason.
    EXPECT_FALSE(why.empty());
  }
}

namespace {

// Only img_policy is filled in, so the home screen must cope with its other images, loading text
// and banner object being absent.
constexpr const char* kPolicyImage = R"(
[[object]]
name = "Policy"
[[object.component]]
type = "OverlayImage"
rect = [0, 0, 200, 100]
[[object]]
name = "Home"
[[object.component]]
type = "image_home::anasayfa"
img_policy = "Policy"
)";

}  // namespace

TEST(StoreLinks, AForeignSchemeIsRefusedWithALogLineAndAMissingSettingIsLogged) {
  {
    // The game's own opener: started directly, never through a shell, and only for its schemes.
    FrontGame g;
    // The command "true" exits at once and does nothing, so the allowed link below goes through
    // the real opener without a browser coming up.
    auto links = makeSystemLinks(g.log, {}, "true");
    g.program.links = links.get();
    g.program.settings.set("web.privacy_page", "javascript:alert(1)");
    ASSERT_TRUE(g.open(kPolicyImage));
    g.tap(g.centre("Policy"));
    EXPECT_TRUE(g.log.contains("link: refused javascript:alert(1)"));
    // The setting is changed while the scene is already running and the next tap must use the new
    // value, so the address has to be read at the time of the touch and not kept from the start.
    g.program.settings.set("web.privacy_page", "https://www.test.example/privacy");
    g.tap(g.centre("Policy"));
    EXPECT_TRUE(g.log.contains("link: open https://www.test.example/privacy"));
    // The opener is declared after the game and is destroyed before it, so the program is pointed
    // back at the fixture's recorder while both still exist. Otherwise it would be left holding a
    // dangling pointer.
    g.program.links = &g.links;
  }
  {
    FrontGame g;
    g.program.settings.set("web.privacy_page", "");
    ASSERT_TRUE(g.open(kPolicyImage));
    g.tap(g.centre("Policy"));
    EXPECT_TRUE(g.links.opened.empty());
    // Both lists stay empty because no address could be built: the link service is not even asked,
    // and the log line is the sole trace. An empty setting counts as a missing one.
    EXPECT_TRUE(g.links.refused.empty());
    EXPECT_TRUE(g.log.contains("links: not opened: 'web.privacy_page' is missing"));
  }
}

namespace {

constexpr const char* kStrip = R"(
[[object]]
name = "Strip"
[[object.component]]
type = "OverlayImage"
rect = [100, 100, 310, 50]
[[object.component]]
type = "reklam"
)";

}  // namespace

TEST(Reklam, EachTouchOnThePhonesOpensItsGameAndTheMouseElsewhereDoesNothing) {
  FrontGame phone(PlatformId::IPhone);
  ASSERT_TRUE(phone.open(kStrip));
  Vec2 p = phone.centre("Strip");
  phone.tap(p);
  // Two fingers landing in the same frame count separately, so with the tap before them the list
  // holds three equal links. The second finger is 20 pixels to the right, still on the strip.
  phone.frame({fingerDown(0, p.x, p.y), fingerDown(1, p.x + 20, p.y)});
  EXPECT_EQ(phone.links.opened, (std::vector<std::string>{kStripLink, kStripLink, kStripLink}));

  for (PlatformId other : {PlatformId::Desktop, PlatformId::WindowsEditor}) {
    FrontGame g(other);
    ASSERT_TRUE(g.open(kStrip));
    g.click(g.centre("Strip"));
    EXPECT_TRUE(g.links.opened.empty()) << platformName(other);
  }
}

TEST(Rekdirect, OpensItsGameOnlyWhenEtxIsExactlyOne) {
  // An unset "etx" behaves like 1: the link opens and 2 is stored. Other values open nothing and
  // are left exactly as they were, including 0 and -1.
  struct Case {
    bool set;
    int etx;
    bool opens;
    int after;
  } cases[] = {{false, 0, true, 2}, {true, 1, true, 2}, {true, 0, false, 0}, {true, 2, false, 2},
               {true, 3, false, 3}, {true, -1, false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set ? c.etx : 99);
    FrontGame g;
    if (c.set) g.memoryPrefs.setInt("etx", c.etx);
    ASSERT_TRUE(g.open("[[object]]\nname = \"Redirect\"\n[[object.component]]\ntype = \"rekdirect\"\n"));
    EXPECT_EQ(g.links.opened, c.opens ? std::vector<std::string>{kRedirectLink} : std::vector<std::string>{});
    // The default of 99 appears in no row, so a value that was not stored cannot be mistaken for
    // an expected one.
    EXPECT_EQ(g.memoryPrefs.getInt("etx", 99), c.after);
  }
}

TEST(Rekdirect, OncePerInstall) {
  FrontGame g;
  const char* scene = "[[object]]\nname = \"Redirect\"\n[[object.component]]\ntype = \"rekdirect\"\n";
  // The same game object keeps its stored preferences between loads, so reopening the scene acts
  // as a later start. The first pass stores 2, and the other two find it and stay quiet.
  for (int start = 0; start < 3; ++start) ASSERT_TRUE(g.open(scene));
  EXPECT_EQ(g.links.opened, std::vector<std::string>{kRedirectLink});
}

namespace {

// The pop-up: picture, buttons and title hidden at first, the loading text shown.
constexpr const char* kPopup = R"(
[[object]]
name = "Home"
shown = false
[[object]]
name = "Popup"
[[object.component]]
type = "ortala"
resim = "Popup/Picture"
indir = "Popup/Download"
kapat = "Popup/Close"
baslik = "Popup/Title"
loading = "Popup/Loading"
[[object]]
name = "Picture"
parent = "Popup"
shown = false
[[object.component]]
type = "OverlayImage"
rect = [0, 0, 100, 100]
[[object]]
name = "Download"
parent = "Popup"
shown = false
[[object.component]]
type = "OverlayImage"
rect = [0, 30, 200, 80]
[[object.component]]
type = "ortalabuton"
tipoBoton = "indir"
popup = "Popup"
elemanlar = "Home"
[[object]]
name = "Close"
parent = "Popup"
shown = false
[[object.component]]
type = "OverlayImage"
rect = [0, 30, 90, 90]
[[object.component]]
type = "ortalabuton"
tipoBoton = "kapat"
popup = "Popup"
elemanlar = "Home"
[[object]]
name = "Title"
parent = "Popup"
[[object.component]]
type = "OverlayText"
text = "TITLE"
textEnabled = false
[[object]]
name = "Loading"
parent = "Popup"
[[object.component]]
type = "OverlayText"
text = "LOADING.."
)";

// The real web backend, pointed at `page`, with a short bound so a silent server ends quickly.
struct OnlineGame : FrontGame {
  explicit OnlineGame(const std::string& page, int timeoutMs = 3000) : web(makeCurlWeb(log)) {
    program.web = web.get();
    program.settings.set("net.connectivity_page", page);
    program.settings.set("net.connectivity_timeout_ms", std::to_string(timeoutMs));
  }
  // Members of this struct are destroyed before those of its base, so the web backend would go
  // while the base's runtime still had a scene using it. Resetting the runtime here ends the scene
  // first.
  ~OnlineGame() { runtime.reset(); }
  // The check runs off the frame thread: opening waits for its answer (or its time-out), then
  // plays the frames that hand it over and act on it.
  bool open(const std::string& text) {
    if (!FrontGame::open(text)) return false;
    web->drain(10000);
    frames(2);
    return true;
  }
  std::unique_ptr<Web> web;
};

// Picture and buttons are switched as objects, the two texts through textEnabled, and the loading
// text is the opposite of the rest. The pop-up's scene must still be loaded, as the lookups are
// used without a null check.
void expectPopupShown(FrontGame& g, bool shown) {
  for (const char* o : {"Popup/Picture", "Popup/Download", "Popup/Close"}) EXPECT_EQ(g.find(o)->shownSelf(), shown) << o;
  EXPECT_EQ(g.get<OverlayText>("Popup/Title")->textEnabled, shown);
  EXPECT_EQ(g.get<OverlayText>("Popup/Loading")->textEnabled, !shown);
}

}  // namespace

TEST(Connectivity, ALocalServerThatAnswersBringsUpThePopup) {
  HttpServer server;
  ASSERT_TRUE(server.start()) << server.error();
  server.route("/", HttpRoute{});
  OnlineGame g(server.url("/"));
  ASSERT_TRUE(g.open(kPopup));
  EXPECT_EQ(g.scene(), "screen");
  expectPopupShown(g, true);
  // One request is expected for the whole opening: the check is not repeated on the frames that
  // follow.
  EXPECT_EQ(server.answers("/"), 1u);
  // An error page is an answer too: the address is reachable.
  HttpServer missing;
  ASSERT_TRUE(missing.start());
  OnlineGame g2(missing.url("/nothing-here"));
  ASSERT_TRUE(g2.open(kPopup));
  expectPopupShown(g2, true);
}

TEST(Connectivity, AClosedPortFailsFastAndGoesToTheOfflineHome) {
  RefusingPort closed;
  ASSERT_TRUE(closed.ok());
  OnlineGame g(closed.url("/"));
  // The offline home is kept from loading so that the pop-up's objects remain and can be shown to
  // have stayed hidden. The silent-server test lets the change go through instead.
  g.block("anasayfaa");
  ASSERT_TRUE(g.open(kPopup));
  EXPECT_TRUE(g.asked("anasayfaa"));
  expectPopupShown(g, false);
}

TEST(Connectivity, ASilentServerIsGivenUpAfterTheBoundAndGoesToTheOfflineHome) {
  HttpServer server;
  ASSERT_TRUE(server.start());
  HttpRoute silent;
  silent.silent = true;
  server.route("/", silent);
  // The 200 ms bound ends the check long before the 10000 given to drain() in open(), so the
  // change of scene comes from the check's own time-out.
  OnlineGame g(server.url("/"), 200);
  ASSERT_TRUE(g.open(kPopup));
  EXPECT_EQ(g.scene(), "anasayfaa");
}

TEST(Connectivity, TheScreenKeepsRunningWhileTheCheckWaits) {
  HttpServer server;
  ASSERT_TRUE(server.start());
  HttpRoute silent;
  silent.silent = true;
  server.route("/", silent);
  OnlineGame g(server.url("/"), 3000);
  // Frames go on while the server says nothing: the loading text stays up, nothing is decided.
  ASSERT_TRUE(g.FrontGame::open(kPopup));
  g.frames(5);
  EXPECT_EQ(g.scene(), "screen");
  expectPopupShown(g, false);
  // The same time-out as before ends it as offline.
  g.web->drain(10000);
  g.frames(2);
  EXPECT_EQ(g.scene(), "anasayfaa");
}

TEST(Connectivity, NoWebBackendOrNoAddressCountsAsOffline) {
  {
    FrontGame g;
    // The address is a proper one, so the absence of a backend alone must lead to the offline
    // home. The second block reverses this, with a backend in place and an empty address.
    g.program.settings.set("net.connectivity_page", "https://www.test.example/");
    ASSERT_TRUE(g.open(kPopup));
    EXPECT_EQ(g.scene(), "anasayfaa");
  }
  {
    HttpServer server;
    ASSERT_TRUE(server.start());
    OnlineGame g("");
    ASSERT_TRUE(g.open(kPopup));
    EXPECT_EQ(g.scene(), "anasayfaa");
    EXPECT_TRUE(server.requests().empty());
  }
}

// The pop-up's pictures wait undecoded while the check is out (nearly a screen of pixels that an
// offline start never shows); once it answers they decode, and the pop-up comes up only when they
// are ready, never with its picture missing. What it hides lets its pixels go until it is up.
TEST(Connectivity, ThePopupsPicturesDecodeOnceTheCheckAnswersAndItShowsWhole) {
  struct GatedDecoder : ImageDecoder {
    std::unique_ptr<ImageDecoder> real = makeSdlImageDecoder();
    std::mutex m;
    std::condition_variable opened;
    bool open = false;
    PictureRef decode(const std::vector<uint8_t>& bytes, const std::string& name, std::string* error,
                      size_t maxPixels) override {
      std::unique_lock<std::mutex> lock(m);
      // The condition is tested again on each wake-up, and a decode that starts after the gate has
      // opened passes straight through.
      opened.wait(lock, [this] { return open; });
      // The lock guards just the flag. Releasing it before the slow decode lets other decodes run
      // at the same time.
      lock.unlock();
      return real->decode(bytes, name, error, maxPixels);
    }
    // Reading a size is not held back, so a picture can be set up while its decoding still waits
    // at the gate.
    bool readSize(const std::vector<uint8_t>& bytes, int* w, int* h, std::string* error) override {
      return real->readSize(bytes, w, h, error);
    }
    void letThrough() {
      std::lock_guard<std::mutex> lock(m);
      open = true;
      opened.notify_all();
    }
  } decoder;
  HttpServer server;
  ASSERT_TRUE(server.start());
  server.route("/", HttpRoute{});
  OnlineGame g(server.url("/"));
  struct Opener {  // whatever fails, the store's decodings end before it does
    GatedDecoder& d;
    // Locals are destroyed in reverse order: this opens the gate first, then the game and its
    // picture store go, and the decoder last. Without it, a failed assertion would return with a
    // decode still blocked and the store could wait for it forever.
    ~Opener() { d.letThrough(); }
  } opener{decoder};
  // The store must be replaced before the scene opens, or its pictures would be set up with the
  // ordinary decoder. The new store knows no folders, so the picture folder is added again.
  g.pictures = PictureStore(&decoder, &g.log);
  g.pictures.addFolder(ZB_TEST_PICTURE_DIR);
  std::string scene = kPopup;
  const std::string frame = "rect = [0, 0, 100, 100]\n";
  // replace() throws when given npos, so a changed scene text is reported here as a plain failure.
  // The rect searched for occurs once, in the Picture object.
  ASSERT_NE(scene.find(frame), std::string::npos);
  scene.replace(scene.find(frame), frame.size(), frame + "picture = \"promo_bg\"\n");
  // A menu the pop-up hides, shown again when it closes.
  scene += "[[object]]\nname = \"Start\"\nparent = \"Home\"\n[[object.component]]\ntype = \"OverlayImage\"\n"
           "picture = \"home_start\"\nrect = [0, 0, 100, 50]\n";

  ASSERT_TRUE(g.FrontGame::open(scene));
  const PictureRef picture = g.get<OverlayImage>("Popup/Picture")->picture;
  const PictureRef menu = g.get<OverlayImage>("Home/Start")->picture;
  ASSERT_TRUE(picture && menu);
  // No pixels and no running decode together show that the work has not begun, rather than begun
  // and not finished.
  EXPECT_FALSE(picture->hasPixels());
  EXPECT_FALSE(picture->decoding.valid()) << "nothing decoded while the check is out";

  g.web->drain(10000);
  // These frames return although the gate is shut, which shows that decoding runs off the frame
  // thread; on it, the first decode would hang the test.
  g.frames(5);
  EXPECT_TRUE(picture->decoding.valid()) << "decoding once the check has answered";
  expectPopupShown(g, false);  // its picture is not ready yet: the loading text stays
  EXPECT_FALSE(menu->hasPixels() || menu->decoding.valid()) << "what it hides is not held meanwhile";

  decoder.letThrough();
  // Waiting for the decode itself, and not for a number of frames, makes the single frame after it
  // enough to bring up the pop-up.
  picture->decoding.wait();
  g.frame();
  expectPopupShown(g, true);
  EXPECT_TRUE(picture->ensurePixels());
  // The width is that of the decoded picture and has nothing to do with the 100-pixel rect it is
  // drawn in.
  EXPECT_EQ(picture->width, 1280);
  g.frame();
  EXPECT_TRUE(menu->decoding.valid()) << "decoding again once the pop-up is up";
  EXPECT_TRUE(menu->ensurePixels());
}

TEST(Connectivity, TheTimeoutIsAlwaysBounded) {
  struct Case {
    const char* value;  // nullptr: not set
    // Unset, zero, negative and non-numeric values fall back to 3000, while one that is too large
    // is cut to 5000: 600000 gives 5000, and 250 is used as it is.
    int ms;
  } cases[] = {{nullptr, 3000}, {"3000", 3000}, {"250", 250}, {"0", 3000},
               {"-5", 3000},    {"600000", 5000}, {"soon", 3000}};
  for (const Case& c : cases) {
    Program p;
    if (c.value) p.settings.set("net.connectivity_timeout_ms", c.value);
    EXPECT_EQ(connectivityTimeoutMs(p), c.ms) << (c.value ? c.value : "unset");
  }
}

TEST(PopupButtons, CloseAndDownloadBothBringBackTheScreen) {
  struct Case {
    const char* button;
    const char* link;
  } cases[] = {{"Popup/Close", nullptr}, {"Popup/Download", kPromoLink}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    HttpServer server;
    ASSERT_TRUE(server.start());
    server.route("/", HttpRoute{});
    OnlineGame g(server.url("/"));
    ASSERT_TRUE(g.open(kPopup));
    g.frame();  // placed for this screen
    g.tap(g.centre(c.button));
    // expectPopupShown(g, false) would not fit here, because it expects the loading text to be on,
    // and after closing that must be off as well.
    for (const char* o : {"Popup/Picture", "Popup/Download", "Popup/Close"}) EXPECT_FALSE(g.find(o)->shownSelf()) << o;
    EXPECT_FALSE(g.get<OverlayText>("Popup/Title")->textEnabled);
    EXPECT_FALSE(g.get<OverlayText>("Popup/Loading")->textEnabled) << "the loading text stays away";
    // Home starts hidden in the scene, so seeing it shown proves that the button switched on what
    // its "elemanlar" names.
    EXPECT_TRUE(g.find("Home")->shownSelf());
    EXPECT_EQ(g.links.opened, c.link ? std::vector<std::string>{c.link} : std::vector<std::string>{});
  }
}
