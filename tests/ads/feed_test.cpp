// The promotion feed against a feed server on 127.0.0.1, through the real curl downloads and the
// SDL_image decoder: redirect once, picture, the failed and hostile feeds, and the placement.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "ads/debe.h"
#include "platform/overlay/overlay.h"
#include "platform/render/sdl_image_decoder.h"
#include "platform/runtime/object.h"
#include "platform/web/curl_web.h"
#include "platform/window/frontend.h"
#include "tests/ads/ads_game.h"
#include "tests/platform/web/http_server.h"
#include "tests/support/temp_dir.h"

using namespace zb;
using namespace zb::test;

namespace {

// The second object carries both the picture and the `debe` component, which names "Elements" as
// what it hides while the promotion is up. The 200 x 100 rect matters: the placement test computes
// its first expected position from it.
const char* kPromoScene = R"(
[[object]]
name = "Elements"
[[object.component]]
type = "OverlayImage"
rect = [0, 0, 10, 10]

[[object]]
name = "Promo"
[[object.component]]
type = "OverlayImage"
rect = [0, 0, 200, 100]
picture = "promo_placeholder"
[[object.component]]
type = "debe"
elemanlar = "Elements"
btnTexture = "ad_close"
)";

// A redirect opens this text with the package id appended, not the link from the feed's first
// field.
const std::string kDetails = "https://store.zembravo.example/details?id=";

// Goes through a file because `writePng` writes to a path. Every byte of the pixels is 200, so a
// 32 x 16 picture starts as 2048 equal bytes; the tests tell pictures apart by size only.
std::string pngBytes(int w, int h) {
  TempDir dir;
  std::string path = dir.path() + "/p.png";
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 200);
  std::string err;
  EXPECT_TRUE(writePng(path, rgba, w, h, &err)) << err;
  // Binary mode keeps the PNG bytes as they are on platforms that translate line endings.
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One game with the promotion screen, its own feed server and the real downloads.
class FeedRig {
 public:
  FeedRig() {
    started = server.start();
    EXPECT_TRUE(started) << server.error();
    web = makeCurlWeb(g.log);
    decoder = makeSdlImageDecoder();
    // The store gets a bare pointer, so the rig holds the decoder in a member for as long as tests
    // run.
    g.pictures = PictureStore(decoder.get(), &g.log);
    g.addPicture("promo_placeholder", 200, 100);
    g.addPicture("ad_close", 8, 8);
    g.program.web = web.get();
    g.program.settings.set("promo.feed_url", server.url("/feed.txt"));
    g.program.settings.set("promo.store_details_page", kDetails);
    // Settings are text, numbers included. The tests that wait for a timeout overwrite this one
    // before the scene starts.
    g.program.settings.set("promo.timeout_ms", "2000");
    g.writeScene("promo", kPromoScene);
  }
  ~FeedRig() {
    g.runtime.reset();  // the scene and its tasks go before the downloads they wait on
    web.reset();
  }

  // Sets the whole body as it stands, for feeds with too few or too many fields.
  void feed(const std::string& body) { server.route("/feed.txt", {.body = body}); }
  std::string pictureUrl() const { return server.url("/pic.png"); }
  // "<link>,<picture>,<package>,<decision>"
  void feed(const std::string& link, const std::string& package, const std::string& decision) {
    // Nothing is quoted or escaped, so a comma inside an argument would shift the fields after it.
    feed(link + "," + pictureUrl() + "," + package + "," + decision);
  }

  // Loading again gives a new scene while `g` keeps its preferences, opened links and log. That is
  // how a test plays a second start of the same game.
  bool start() { return g.load("promo"); }
  // Looked up in the current scene on each call, because a pointer kept from before another
  // `start()` would belong to the replaced scene.
  debe* promo() { return g.runtime->scene()->find("Promo")->get<debe>(); }
  OverlayImage* image() { return g.runtime->scene()->find("Promo")->get<OverlayImage>(); }
  bool promoUp() { return g.runtime->scene()->find("Promo")->shownSelf(); }
  bool elementsShown() { return g.runtime->scene()->find("Elements")->shownSelf(); }
  size_t tasks() { return g.runtime->scene()->scheduler().runningTasks(); }

  // Plays frames until `done`; the limit only keeps a broken build from hanging the suite.
  bool playUntil(const std::function<bool()>& done, int limitMs = 20000) {
    auto start = std::chrono::steady_clock::now();
    // The condition is tested before a frame is played, so one that already holds plays no frame
    // at all.
    while (!done()) {
      if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(limitMs)) return false;
      g.frame();
      // Downloads take real time, not frame time; the pause lets them progress without the loop
      // spinning through frames.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // The feed task starts with the scene's first frame.
  bool playUntilFeedEnds() {
    // Without this frame no task would be running yet, and the wait below would succeed at once,
    // before the feed was even requested.
    g.frame();
    return playUntil([this] { return tasks() == 0; });
  }
  // A point on the close button, clear of the picture (screen pixels, origin bottom-left).
  Vec2 closeButtonPoint() {
    // `r` is measured from the top of the screen and the result is flipped to bottom-left. At 1280
    // x 720 with the picture placed at 1137.8 x 600, `r` starts at (1157.7, 25) with a side of
    // 106.7, which gives the point (1253.7, 684.3). The centred picture ends at x 1208.9 and y
    // 650, so a tap there can't land on it.
    int W = g.runtime->width(), H = g.runtime->height();
    float w = image()->rect.width, h = image()->rect.height;
    Rect r{(W + w) * 0.5f - W / 25.0f, (H - h) / 3.0f - 15, W / 12.0f, W / 12.0f};
    return {r.x + r.width * 0.9f, static_cast<float>(H) - (r.y + r.height * 0.1f)};
  }
  bool logged(const std::string& fragment) { return g.log.contains(fragment); }

  // Members are destroyed in reverse order, so `g`, whose log the downloads were given, outlives
  // `web`. For the same reason the destructor has to drop the runtime by hand: left alone, `web`
  // would go first.
  AdsGame g;
  HttpServer server;
  std::unique_ptr<Web> web;
  std::unique_ptr<ImageDecoder> decoder;
  bool started = false;
};

}  // namespace

// The id becomes a preference key on a redirect, so it must have a dot, and each part must start
// with a letter. Plain names such as "carpmak", the key of the interstitial counter, therefore
// can't pass. Length counts too: the last case has 204 characters.
TEST(PackageId, OnlyDottedStoreIdsPass) {
  struct Case {
    std::string id;
    bool ok;
  } cases[] = {{"com.zembravo.roadtwo", true}, {"com.zembravo.road_2", true}, {"a.b", true},
               {"", false},  {"carpmak", false}, {"level29", false}, {"etx", false}, {"com", false},
               {"com.", false}, {".com.x", false}, {"com..x", false}, {"1com.x", false}, {"com.1x", false},
               {"com.x'; DROP TABLE prefs;--", false}, {"com.zembravo/../x", false}, {"com.x\n", false},
               {"com zembravo.x", false}, {"com.zembravo.\xc3\xa9", false}, {"com.x%00", false},
               {"com." + std::string(200, 'a'), false}};
  for (const auto& c : cases) EXPECT_EQ(looksLikePackageId(c.id), c.ok) << c.id;
}

TEST(FeedAddress, EndpointThenPAndFourteenDigitsFromTwoSevenDigitDraws) {
  std::string a = promotionFeedAddress("https://promo.zembravo.example/feed.txt");
  // Stops the test here on a short address, since the `substr` from the end below relies on at
  // least 14 characters.
  ASSERT_EQ(a.size(), std::string("https://promo.zembravo.example/feed.txt?p=").size() + 14) << a;
  EXPECT_EQ(a.rfind("https://promo.zembravo.example/feed.txt?p=", 0), 0u);
  std::string digits = a.substr(a.size() - 14);
  for (char c : digits) EXPECT_TRUE(c >= '0' && c <= '9') << a;
  // The split at seven works because both draws lie between 1000000 and 7999999, so neither is
  // ever shorter or needs padding.
  int first = std::stoi(digits.substr(0, 7)), second = std::stoi(digits.substr(7));
  EXPECT_GE(first, 1000000);
  EXPECT_LT(first, 8000000);
  EXPECT_GE(second, 1000000);
  EXPECT_LT(second, 8000000);
}

TEST(Feed, RequestCarriesTheAntiCacheQuery) {
  FeedRig r;
  ASSERT_TRUE(r.started);
  // Three fields are too few for a promotion, so each start makes the feed request and no picture
  // request, and the server should see exactly two.
  r.feed("a,b,c");
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(r.start());
    ASSERT_TRUE(r.playUntilFeedEnds());
  }
  auto requests = r.server.requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& q : requests) {
    EXPECT_EQ(q.path, "/feed.txt");
    // "p=" plus the 14 digits.
    ASSERT_EQ(q.query.size(), 16u) << q.query;
    EXPECT_EQ(q.query.substr(0, 2), "p=");
  }
  EXPECT_NE(requests[0].query, requests[1].query) << "each start asks past any cache";
}

// The preference record written under the package id is what separates the two starts: the first
// finds none, redirects and stores 1; the second finds it and goes on to the picture although the
// feed still says "evet".
TEST(Feed, RedirectsOncePerPackageThenShowsThePicture) {
  FeedRig r;
  ASSERT_TRUE(r.started);
  r.feed("market://details?id=com.zembravo.roadtwo", "com.zembravo.roadtwo", "evet");
  r.server.route("/pic.png", {.body = pngBytes(32, 16)});
  ASSERT_TRUE(r.start());
  r.g.frame();
  EXPECT_FALSE(r.elementsShown()) << "hidden while the promotion is up";
  ASSERT_TRUE(r.playUntilFeedEnds());
  EXPECT_EQ(r.g.links.opened, std::vector<std::string>{kDetails + "com.zembravo.roadtwo"});
  EXPECT_EQ(r.g.memoryPrefs.getInt("com.zembravo.roadtwo", 0), 1);
  EXPECT_EQ(r.promo()->goster, 2);
  EXPECT_FALSE(r.promoUp());
  EXPECT_TRUE(r.elementsShown());
  EXPECT_EQ(r.server.answers("/pic.png"), 0u) << "no picture for a redirect";
  // The four fields, in order, in the log.
  auto lines = r.g.log.captured();
  auto at = std::find(lines.begin(), lines.end(), "market://details?id=com.zembravo.roadtwo");
  ASSERT_NE(at, lines.end());
  // The next three entries are read by offset from `at`, so they must exist.
  ASSERT_GE(lines.end() - at, 4);
  EXPECT_EQ(at[1], r.pictureUrl());
  EXPECT_EQ(at[2], "com.zembravo.roadtwo");
  EXPECT_EQ(at[3], "evet");

  // The next start with the same feed shows the picture instead.
  ASSERT_TRUE(r.start());
  ASSERT_TRUE(r.playUntilFeedEnds());
  // The list covers both starts, so one entry means the second start opened nothing.
  EXPECT_EQ(r.g.links.opened.size(), 1u);
  ASSERT_TRUE(r.image()->picture);
  EXPECT_EQ(r.image()->picture->width, 32);
  EXPECT_EQ(r.image()->picture->height, 16);
  EXPECT_TRUE(r.promoUp());
  EXPECT_FALSE(r.elementsShown());
  EXPECT_EQ(r.promo()->cizbutton, 1);
}

// The decision is compared whole, without trimming or case folding, so even a line break at the
// end of the feed turns a redirect into a picture. The empty decision leaves a body ending in a
// comma, which still counts as four fields.
TEST(Feed, AnyDecisionButExactlyEvetShowsThePicture) {
  for (std::string decision : {"hayir", "evet\n", "evet\r\n", "EVET", "evet ", ""}) {
    SCOPED_TRACE(decision);
    // A new rig for each decision, so no record or opened link carries over from the one before.
    FeedRig r;
    ASSERT_TRUE(r.started);
    r.feed("market://details?id=com.zembravo.roadtwo", "com.zembravo.roadtwo", decision);
    r.server.route("/pic.png", {.body = pngBytes(32, 16)});
    ASSERT_TRUE(r.start());
    ASSERT_TRUE(r.playUntilFeedEnds());
    EXPECT_TRUE(r.g.links.opened.empty());
    EXPECT_FALSE(r.g.memoryPrefs.hasKey("com.zembravo.roadtwo"));
    EXPECT_EQ(r.promo()->direk, decision);
    ASSERT_TRUE(r.image()->picture);
    EXPECT_EQ(r.image()->picture->width, 32);
    EXPECT_TRUE(r.promoUp());
    EXPECT_FALSE(r.elementsShown());
  }
}

TEST(Feed, FieldsAfterTheFourthAreIgnored) {
  FeedRig r;
  ASSERT_TRUE(r.started);
  r.server.route("/pic.png", {.body = pngBytes(8, 8)});
  // The fifth field is "evet" on purpose: reading the last field as the decision would redirect
  // here.
  r.feed("https://store.zembravo.example/g," + r.pictureUrl() + ",com.zembravo.roadtwo,hayir,evet,more");
  ASSERT_TRUE(r.start());
  ASSERT_TRUE(r.playUntilFeedEnds());
  EXPECT_EQ(r.promo()->direk, "hayir");
  EXPECT_TRUE(r.image()->picture);
}

TEST(Feed, FailedOrShortFeedBringsTheScreenBackWithoutAPicture) {
  struct Case {
    const char* name;
    // The error statuses come with a valid-looking "a,b,c,d", so only the status can reject them.
    // The streamed bodies announce no length, so their size shows only as bytes arrive.
    HttpRoute route;
    // True when the download itself fails and is logged; false when it succeeds but the text has
    // too few fields.
    bool downloadFails;
    bool refused = false;  // no server at all
  } cases[] = {
      {"fewer than four fields", {.body = "market://details?id=com.x.y,http://127.0.0.1/p.png,com.x.y"}, false},
      {"one field", {.body = "hello"}, false},
      {"empty body", {.body = ""}, false},
      {"not found", {.status = 404, .body = "a,b,c,d"}, true},
      {"server error", {.status = 500, .body = "a,b,c,d"}, true},
      {"oversized body", {.body = "a,b,c,d," + std::string(10000, 'x')}, true},
      {"oversized stream", {.body = "a,b,c,d,", .contentLength = false, .streamBytes = 200000}, true},
      {"slow server", {.body = "a,b,c,d", .delayMs = 60000}, true},
      {"trickling server", {.body = "a,", .contentLength = false, .streamBytes = 4000, .chunkBytes = 1, .chunkDelayMs = 100}, true},
      {"silent server", {.body = "a,b,c,d", .silent = true}, true},
      {"closes at once", {.body = "a,b,c,d", .closeAtOnce = true}, true},
      {"server down", {}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FeedRig r;
    ASSERT_TRUE(r.started);
    // Must be set before the scene starts. The trickling server sends a byte every 100 ms, about
    // 400 seconds in all, so it never falls silent for long: the limit has to cover the whole
    // download, not the gaps between bytes.
    r.g.program.settings.set("promo.timeout_ms", "700");
    RefusingPort closed;
    if (c.refused) {
      ASSERT_TRUE(closed.ok());
      r.g.program.settings.set("promo.feed_url", closed.url("/feed.txt"));
    } else {
      r.server.route("/feed.txt", c.route);
    }
    r.server.route("/pic.png", {.body = pngBytes(8, 8)});
    ASSERT_TRUE(r.start());
    ASSERT_TRUE(r.playUntilFeedEnds()) << "a download of the feed must end";
    EXPECT_FALSE(r.promoUp());
    EXPECT_TRUE(r.elementsShown());
    EXPECT_EQ(r.server.answers("/pic.png"), 0u);
    EXPECT_TRUE(r.g.links.opened.empty());
    std::string feedUrl = c.refused ? closed.url("/feed.txt") : r.server.url("/feed.txt");
    // Compared with the flag, so a log line for a download that succeeded fails the test as well.
    // The text stops at "?p=" because the digits after it differ on each request.
    EXPECT_EQ(r.logged("web: " + feedUrl + "?p="), c.downloadFails) << "it ended, with an error";
    EXPECT_EQ(r.g.runtime->componentErrors(), 0u);
  }
}

// Unlike a bad feed, a bad picture does not end the promotion: the four fields were fine, so the
// screen stays up, without a picture, until the player closes it.
TEST(Feed, PictureThatDoesNotArriveOrDecodeLeavesNoPictureAndTheCloseButton) {
  struct Case {
    const char* name;
    std::string pictureAddress;  // empty: the server's /pic.png
    HttpRoute route;
    // Text for the settings; an empty value leaves the setting alone. 64 x 64 is 4096 pixels, well
    // over the limit of 1000.
    std::string maxPixels = "";
    std::string maxBytes = "";
  } cases[] = {
      {"not a picture", "", {.body = "GIF89a this is not an image at all"}},
      {"empty", "", {.body = ""}},
      {"too many pixels", "", {.body = pngBytes(64, 64)}, "1000"},
      {"too many bytes", "", {.body = pngBytes(64, 64)}, "", "100"},
      {"not found", "", {.status = 404, .body = "no"}},
      {"slow", "", {.body = pngBytes(8, 8), .delayMs = 60000}},
      {"not a web address", "file:///etc/passwd", {}},
      {"script", "javascript:alert(1)", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FeedRig r;
    ASSERT_TRUE(r.started);
    r.g.program.settings.set("promo.timeout_ms", "700");
    if (!c.maxPixels.empty()) r.g.program.settings.set("promo.picture_max_pixels", c.maxPixels);
    if (!c.maxBytes.empty()) r.g.program.settings.set("promo.picture_max_bytes", c.maxBytes);
    std::string address = c.pictureAddress.empty() ? r.pictureUrl() : c.pictureAddress;
    r.feed("https://store.zembravo.example/g," + address + ",com.zembravo.roadtwo,hayir");
    r.server.route("/pic.png", c.route);
    ASSERT_TRUE(r.start());
    ASSERT_TRUE(r.playUntilFeedEnds());
    EXPECT_EQ(r.image()->picture, nullptr) << "not the scene's picture either";
    EXPECT_EQ(r.promo()->cizbutton, 1);
    EXPECT_TRUE(r.logged("debe: promotion picture not shown") || r.logged("debe: picture address not fetched"));
    EXPECT_TRUE(r.promoUp());
    // Gives the promotion a frame after the feed has ended, so the placement and the close button
    // are current before the tap.
    r.g.frame();
    // The close button is there and closes the promotion.
    Vec2 p = r.closeButtonPoint();
    r.g.tap(p);
    EXPECT_EQ(r.promo()->goster, 2);
    EXPECT_FALSE(r.promoUp());
    EXPECT_TRUE(r.elementsShown());
    EXPECT_TRUE(r.g.links.opened.empty()) << "the close button opens nothing";
  }
}

TEST(Feed, PictureIsPlacedThenCentredOnceItHasArrived) {
  FeedRig r;
  ASSERT_TRUE(r.started);
  r.feed("https://store.zembravo.example/g", "com.zembravo.roadtwo", "hayir");
  r.server.route("/pic.png", {.body = pngBytes(32, 16)});
  ASSERT_TRUE(r.start());
  r.g.frame();
  // First placement: the position from the scene's 200 x 100, then the new size.
  OverlayImage* img = r.image();
  EXPECT_FLOAT_EQ(img->rect.x, (1280 - 200) * 0.5f);
  EXPECT_FLOAT_EQ(img->rect.y, (720 - 100) * 0.5f - 10);
  EXPECT_FLOAT_EQ(img->rect.width, 1280 - 1280 / 9.0f);
  EXPECT_FLOAT_EQ(img->rect.height, 720 / 1.2f);
  ASSERT_TRUE(r.playUntilFeedEnds());
  EXPECT_FLOAT_EQ(img->rect.x, 540) << "not placed again until the next frame";
  r.g.frame();
  // Second placement: centred, 10 pixels below the middle.
  EXPECT_FLOAT_EQ(img->rect.x, (1280 - (1280 - 1280 / 9.0f)) * 0.5f);
  EXPECT_FLOAT_EQ(img->rect.y, (720 - 600) * 0.5f - 10);
  EXPECT_FLOAT_EQ(img->rect.width, 1280 - 1280 / 9.0f);
  EXPECT_FLOAT_EQ(img->rect.height, 600);
  // Another placement from the same size would give (720 - 600) / 2 - 10 = 50 again, so the
  // position can't drift.
  r.g.frame();
  EXPECT_FLOAT_EQ(img->rect.y, 50) << "and it stays";
}

// The touch ends the promotion whatever the link is; only the opening depends on it. A link needs
// one of the three schemes with "//", something after it, and no space or line break.
TEST(Feed, TouchOnThePictureOpensOnlyLinksOfTheGamesOwnKinds) {
  struct Case {
    std::string link;
    bool opens;
  } cases[] = {
      {"market://details?id=com.zembravo.roadtwo", true},
      {"https://store.zembravo.example/roadtwo", true},
      {"http://store.zembravo.example/roadtwo", true},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"ftp://store.zembravo.example/x", false},
      {"market:details?id=com.zembravo.roadtwo", false},
      {"https://", false},
      {"https://store.zembravo.example/a b", false},
      {"https://store.zembravo.example/\n", false},
      {"zembravo", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    FeedRig r;
    ASSERT_TRUE(r.started);
    r.feed(c.link, "com.zembravo.roadtwo", "hayir");
    r.server.route("/pic.png", {.body = pngBytes(32, 16)});
    ASSERT_TRUE(r.start());
    ASSERT_TRUE(r.playUntilFeedEnds());
    // The picture is centred only in the frame after the feed ends, and the tap aims at where it
    // is drawn.
    r.g.frame();
    r.g.tap(r.image()->drawnRect().center());
    EXPECT_FALSE(r.promoUp());
    EXPECT_TRUE(r.elementsShown());
    EXPECT_EQ(r.promo()->goster, 2);
    EXPECT_EQ(r.g.links.opened.size(), c.opens ? 1u : 0u);
    EXPECT_TRUE(r.g.links.refused.empty()) << "a refused link never reaches the opener";
    EXPECT_EQ(r.logged("debe: link not opened"), !c.opens);
  }
}

// The link and the decision would allow a redirect, so the id alone stops it. None of the ids
// contains a comma, so each arrives whole as the third field.
TEST(Feed, HostilePackageIdsNameNoRecordAndDropOnlyTheRedirect) {
  for (std::string id : {"carpmak", "level29", "etx", "dil", "com", "com..x", "1com.x",
                         "com.x'; DROP TABLE prefs;--", "com.zembravo/../x", "com.x\nforged log line", ""}) {
    SCOPED_TRACE(id);
    FeedRig r;
    ASSERT_TRUE(r.started);
    // A redirect writes 1 under the id, so accepting "carpmak" would overwrite this 5, the counter
    // that paces the interstitials.
    r.g.memoryPrefs.setInt("carpmak", 5);
    r.feed("market://details?id=com.zembravo.roadtwo", id, "evet");
    r.server.route("/pic.png", {.body = pngBytes(32, 16)});
    ASSERT_TRUE(r.start());
    ASSERT_TRUE(r.playUntilFeedEnds());
    EXPECT_TRUE(r.g.links.opened.empty());
    auto records = r.g.memoryPrefs.list();
    ASSERT_EQ(records.size(), 1u) << "no record written";
    EXPECT_EQ(records[0].key, "carpmak");
    EXPECT_EQ(records[0].intValue, 5);
    EXPECT_TRUE(r.logged("debe: not a package id, no redirect"));
    // Written raw, the line break in one of the ids would let the rest of it stand as a log entry
    // of its own.
    for (const std::string& l : r.g.log.captured()) EXPECT_NE(l, "forged log line");
    ASSERT_TRUE(r.image()->picture) << "the promotion shows its picture instead";
    EXPECT_TRUE(r.promoUp());
  }
}

TEST(Feed, LoggedFeedTextEscapesBackslashesAndBytesAboveAscii) {
  FeedRig r;
  ASSERT_TRUE(r.started);
  r.feed("market://details?id=com.zembravo.roadtwo", "com.x\\y\xc3\xa9", "evet");
  r.server.route("/pic.png", {.body = pngBytes(32, 16)});
  ASSERT_TRUE(r.start());
  ASSERT_TRUE(r.playUntilFeedEnds());
  // In the log itself the backslash is doubled and the two bytes of the accented letter appear as
  // \xc3\xa9, inside quotes.
  EXPECT_TRUE(r.logged("debe: not a package id, no redirect: \"com.x\\\\y\\xc3\\xa9\""));
  // The cast matters where `char` is signed: a byte such as 0xc3 would be negative and pass the
  // comparison.
  for (const std::string& l : r.g.log.captured())
    for (char c : l) EXPECT_LT(static_cast<unsigned char>(c), 0x7f) << l;
}

TEST(Feed, TouchBeforeTheFeedArrivesOpensTheEmptyLinkNotAtAllAndEndsThePromotion) {
  FeedRig r;
  ASSERT_TRUE(r.started);
  // This feed would redirect if the promotion were still up. The 1500 ms delay stays under the
  // rig's 2000 ms timeout, so the feed does arrive, only after the touch.
  r.server.route("/feed.txt", {.body = "market://details?id=com.zembravo.roadtwo,x,com.zembravo.roadtwo,evet",
                               .delayMs = 1500});
  ASSERT_TRUE(r.start());
  r.g.frame();
  ASSERT_EQ(r.tasks(), 1u) << "the feed is still on its way";
  r.g.tap(r.image()->drawnRect().center());
  EXPECT_FALSE(r.promoUp());
  EXPECT_TRUE(r.elementsShown());
  EXPECT_TRUE(r.logged("debe: link not opened: \"\""));
  // When the feed does arrive, the closed promotion sends the player nowhere.
  ASSERT_TRUE(r.playUntil([&] { return r.server.answers("/feed.txt") == 1 && r.tasks() == 0; }));
  // No task is left at this point, so nothing can open a link or write the record later.
  EXPECT_TRUE(r.g.links.opened.empty());
  EXPECT_FALSE(r.g.memoryPrefs.hasKey("com.zembravo.roadtwo"));
}

// Uses the bare game instead of the rig, so no downloads are set up. A single frame is enough: the
// promotion goes at once instead of waiting for a timeout.
TEST(Feed, WithoutDownloadsThePromotionIsDropped) {
  AdsGame g;
  g.writeScene("promo", kPromoScene);
  ASSERT_TRUE(g.load("promo"));
  g.frame();
  EXPECT_FALSE(g.runtime->scene()->find("Promo")->shownSelf());
  EXPECT_TRUE(g.runtime->scene()->find("Elements")->shownSelf());
}
