// No network request of the game waits without bound: each kind, against a server on 127.0.0.1
// that accepts and then says nothing, ends within its timeout and the screen goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ads/debe.h"
#include "platform/runtime/object.h"
#include "platform/web/curl_web.h"
#include "tests/platform/web/http_server.h"
#include "tests/scenario/shipped_game.h"

using namespace zb;
using namespace zb::test;

namespace {

// Each test points an address setting at a silent route, cuts its timeout to 400 ms and runs
// frames until the screen shows that the wait is over. gtest builds a new fixture for each test,
// so settings and request counts do not carry over.
class BoundedWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start()) << server.error();
    HttpRoute silent;
    silent.silent = true;
    server.route("/silent", silent);
    web = makeCurlWeb(g.log);
    g.program.web = web.get();
  }
  void TearDown() override {
    g.runtime.reset();  // the scene's downloads end before the web backend goes
    web.reset();
    server.stop();
  }
  // Runs frames with real time passing until `done` holds; false when it did not within `limitMs`.
  template <class F>
  bool framesUntil(F done, int limitMs) {
    // The condition is tested after a frame, so a state already true still costs one. The sleep
    // lets real time pass for the network timeouts.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < until) {
      g.frame();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  HttpServer server;
  ShippedGame g;
  // Members are destroyed in reverse order, which would take the web backend before the game;
  // TearDown resets the runtime first for that reason.
  std::unique_ptr<Web> web;
};

}  // namespace

TEST_F(BoundedWaits, ConnectivityCheckGivesUpAndTheHomeScreenGoesOffline) {
  g.program.settings.set("net.connectivity_page", server.url("/silent"));
  g.program.settings.set("net.connectivity_timeout_ms", "400");
  ASSERT_TRUE(g.load("anasayfa"));
  // The two names differ by one letter: the game loads anasayfa, and the failed check moves it to
  // anasayfaa.
  EXPECT_TRUE(framesUntil([&] { return g.runtime->sceneName() == "anasayfaa"; }, 5000))
      << "still on " << g.runtime->sceneName();
  // Without this, a check that failed before reaching the server would pass too.
  EXPECT_GE(server.requests().size(), 1u) << "the check did ask the silent server";
}

TEST_F(BoundedWaits, SilentFeedServerEndsAsAFailedFeedAndTheLevelsComeBack) {
  g.program.settings.set("promo.feed_url", server.url("/silent"));
  g.program.settings.set("promo.timeout_ms", "400");
  ASSERT_TRUE(g.load("main_menu"));
  g.frame();
  SceneObject* page = g.runtime->scene()->find("Page1");
  // If the page were already shown, the wait below would end on its first frame and prove nothing.
  EXPECT_FALSE(page->shownSelf()) << "the levels wait behind the promotion while the feed loads";
  EXPECT_TRUE(framesUntil([&] { return page->shownSelf(); }, 5000));
  EXPECT_FALSE(g.runtime->scene()->find("Promotion")->shownSelf());
  EXPECT_TRUE(g.log.contains("web: ")) << "the failed download is logged";
}

TEST_F(BoundedWaits, SilentPictureServerEndsAndTheCloseButtonIsDrawn) {
  HttpRoute feed;
  // The feed itself answers; its second field, the picture's address, leads to the silent route,
  // so only the picture download hangs.
  feed.body = "https://promo.zembravo.example/game," + server.url("/silent") + ",com.zembravo.cargohaul,hayir";
  server.route("/feed.txt", feed);
  g.program.settings.set("promo.feed_url", server.url("/feed.txt"));
  g.program.settings.set("promo.timeout_ms", "400");
  ASSERT_TRUE(g.load("main_menu"));
  auto* promo = g.runtime->scene()->find("Promotion")->get<debe>();
  ASSERT_NE(promo, nullptr);
  EXPECT_TRUE(framesUntil([&] { return promo->cizbutton == 1; }, 5000)) << "the picture download never ended";
  EXPECT_EQ(promo->goster, 1) << "the promotion stays up, without a picture, until closed";
}
