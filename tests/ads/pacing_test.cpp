// Interstitial pacing: the counter "carpmak" decides when the request and show components act; an
// advert requested in one scene is shown by a result button's show object in a later one.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include "ads/interstitial.h"
#include "ads/r_reklamgoster.h"
#include "ads/r_reklamiste.h"
#include "levelplay/LevelManager.h"
#include "levelplay/progress.h"
#include "platform/prefs/memory_prefs.h"
#include "platform/runtime/object.h"
#include "tests/ads/ads_game.h"

using namespace zb;
using namespace zb::test;

namespace {

const char* kRequest = R"(
[[object]]
name = "AdRequest"
[[object.component]]
type = "r_reklamiste"
)";

// Shown by a test or a result button; the show component lives here.
const char* kShow = R"(
[[object]]
name = "AdShow"
shown = false
[[object.component]]
type = "r_reklamgoster"
)";

// A level as far as the adverts are concerned: the request, the result buttons and the show
// object they switch on.
const char* kLevel = R"(
[[object]]
name = "Results"

[[object]]
name = "Retry"
parent = "Results"
[[object.component]]
type = "OverlayImage"
[[object.component]]
type = "BotonesResultado"
tipoBoton = "repetir"
reklamgosterr = "AdShow"

[[object]]
name = "Next"
parent = "Results"
[[object.component]]
type = "OverlayImage"
[[object.component]]
type = "BotonesResultado"
tipoBoton = "siguiente"
reklamgosterr = "AdShow"
)";

const char* kLoading = R"(
[[object]]
name = "Loader"
[[object.component]]
type = "LoadLevel"
)";

// A store whose reads fail.
class BrokenPrefs : public MemoryPrefs {
 public:
  int32_t getInt(std::string_view, int32_t) override { throw std::runtime_error("disk I/O error"); }
};

class PacingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g.program.settings.set("ads.interstitial_load_ms", "100");  // 6 frames
    g.addPicture(HouseAds::kHouseAdPicture, 64, 36);
    g.addPicture(HouseAds::kClosePicture, 8, 8);
  }
  std::shared_ptr<InterstitialAd>& slot() { return r_reklamiste::reklamObjesi(g.program); }
  void closeAdvert() {
    InterstitialLayout l = interstitialLayout(g.runtime->width(), g.runtime->height(), nullptr);
    g.tap(l.close.center());
  }
  size_t runningTasks() { return g.runtime->scene()->scheduler().runningTasks(); }
  AdsGame g;
};

}  // namespace

TEST(Pacing, TriggersAtOneThreeFiveAndEightOnly) {
  struct Case {
    int count;
    bool due;
  } cases[] = {{INT_MIN, false}, {-1000, false}, {-8, false}, {-1, false}, {0, false}, {1, true},
               {2, false},       {3, true},      {4, false}, {5, true},  {6, false}, {7, false},
               {8, true},        {9, false},     {10, false}, {40, false}, {INT_MAX, false}};
  for (auto c : cases) EXPECT_EQ(pacingDue(c.count), c.due) << c.count;
}

TEST_F(PacingTest, RequestLoadsAFreshInterstitialOnlyOnADueCount) {
  struct Case {
    bool stored;
    int count;
    bool requests;
  } cases[] = {{false, 0, true}, {true, -3, false}, {true, -1, false}, {true, 0, false}, {true, 1, true},
               {true, 2, false}, {true, 3, true},   {true, 4, false},  {true, 5, true},  {true, 6, false},
               {true, 7, false}, {true, 8, true},   {true, 9, false},  {true, 12, false}};
  for (auto c : cases) {
    AdsGame game;
    if (c.stored) game.memoryPrefs.setInt("carpmak", c.count);
    game.writeScene("level", kRequest);
    ASSERT_TRUE(game.load("level"));
    game.frame();
    auto* request = game.runtime->scene()->find("AdRequest")->get<r_reklamiste>();
    EXPECT_EQ(request->carp, c.stored ? c.count : 1);
    auto& ad = r_reklamiste::reklamObjesi(game.program);
    EXPECT_EQ(ad != nullptr, c.requests) << "count " << c.count << (c.stored ? "" : " (absent)");
    if (ad) {
      EXPECT_EQ(ad->adUnitId(), "zembravo-interstitial-1");
      EXPECT_EQ(ad->loadState(), AdLoadState::loading);
    }
  }
}

TEST_F(PacingTest, EachRequestReplacesTheSharedInterstitial) {
  g.program.settings.set("ads.interstitial_unit_id", "zembravo-interstitial-9");
  g.writeScene("level", kRequest);
  ASSERT_TRUE(g.load("level"));
  g.frame();
  auto first = slot();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->adUnitId(), "zembravo-interstitial-9");
  ASSERT_TRUE(g.load("level"));
  g.frame();
  EXPECT_NE(slot(), first);
}

TEST_F(PacingTest, CounterThatCannotBeReadCountsAsOne) {
  BrokenPrefs broken;
  Prefs* none = nullptr;
  for (Prefs* p : {static_cast<Prefs*>(&broken), none}) {
    AdsGame game;
    game.program.settings.set("ads.interstitial_load_ms", "0");
    game.program.prefs = p;
    game.writeScene("level", std::string(kRequest) + kShow);
    ASSERT_TRUE(game.load("level"));
    game.frame();
    EXPECT_TRUE(r_reklamiste::reklamObjesi(game.program)) << "requested as for 1";
    game.runtime->scene()->find("AdShow")->setShown(true);
    game.frames(2);
    EXPECT_EQ(game.runtime->scene()->find("AdShow")->get<r_reklamgoster>()->carpmasayisi, 1);
    EXPECT_EQ(game.sdk().interstitialsShown(), 1) << "shown as for 1";
  }
}

TEST_F(PacingTest, ShowBeforeAnyRequestInTheRunShowsNothingAndEnds) {
  g.writeScene("level", kShow);
  ASSERT_TRUE(g.load("level"));
  g.runtime->scene()->find("AdShow")->setShown(true);
  g.frames(3);
  EXPECT_EQ(g.sdk().interstitialsShown(), 0);
  EXPECT_EQ(runningTasks(), 0u);
}

TEST_F(PacingTest, ShowWhileLoadingShowsInTheFirstFrameAfterTheLoadEnds) {
  g.writeScene("level", std::string(kRequest) + kShow);
  ASSERT_TRUE(g.load("level"));
  g.frame();  // the request starts loading: 6 frames from this one
  g.runtime->scene()->find("AdShow")->setShown(true);
  g.frame();
  EXPECT_EQ(runningTasks(), 1u) << "the show task waits";
  int frames = 1;
  while (g.sdk().interstitialsShown() == 0 && frames < 20) {
    EXPECT_FALSE(slot()->isLoaded()) << "loaded but not shown at frame " << frames;
    g.frame();
    ++frames;
  }
  EXPECT_EQ(frames, 6) << "shown in the frame in which the load ended";
  EXPECT_EQ(g.sdk().interstitialOnScreen(), slot());
  EXPECT_EQ(runningTasks(), 0u);
}

TEST_F(PacingTest, AdvertThatNeverLoadsIsNeverShownAndItsTaskWaitsUntilTheSceneEnds) {
  g.program.settings.set("ads.interstitial_load_fails", "true");
  g.writeScene("level", std::string(kRequest) + kShow);
  g.writeScene("other", kProbeObject);
  ASSERT_TRUE(g.load("level"));
  g.frame();
  g.runtime->scene()->find("AdShow")->setShown(true);
  g.frames(120);
  EXPECT_EQ(runningTasks(), 1u);
  g.runtime->loadScene("other");
  g.frames(2);
  EXPECT_EQ(runningTasks(), 0u);
  EXPECT_EQ(g.sdk().interstitialsShown(), 0);
}

TEST_F(PacingTest, ShowActsOnlyOnADueCount) {
  struct Case {
    int count;
    bool shows;
  } cases[] = {{-1, false}, {0, false}, {1, true}, {2, false}, {3, true}, {4, false},
               {5, true},   {6, false}, {7, false}, {8, true}, {9, false}};
  for (auto c : cases) {
    AdsGame game;
    game.program.settings.set("ads.interstitial_load_ms", "0");
    game.writeScene("level", std::string(kRequest) + kShow);
    ASSERT_TRUE(game.load("level"));  // absent counter: requested
    game.frame();
    game.frame();
    ASSERT_TRUE(r_reklamiste::reklamObjesi(game.program)->isLoaded());
    game.memoryPrefs.setInt("carpmak", c.count);
    game.runtime->scene()->find("AdShow")->setShown(true);
    game.frame();
    EXPECT_EQ(game.sdk().interstitialsShown() == 1, c.shows) << "count " << c.count;
  }
}

TEST_F(PacingTest, ShowObjectSwitchedOffAndOnAgainDoesNothingMore) {
  g.program.settings.set("ads.interstitial_load_ms", "0");
  g.writeScene("level", std::string(kRequest) + kShow + kProbeObject);
  ASSERT_TRUE(g.load("level"));
  g.frames(2);
  SceneObject* show = g.runtime->scene()->find("AdShow");
  show->setShown(true);
  g.frame();
  ASSERT_EQ(g.sdk().interstitialsShown(), 1);
  closeAdvert();
  // A fresh advert, loaded: the show component has acted and stays quiet.
  slot() = g.sdk().createInterstitial("zembravo-interstitial-1");
  slot()->loadAd(AdRequest::Builder().build());
  g.frames(2);
  show->setShown(false);
  g.frame();
  show->setShown(true);
  g.frames(2);
  EXPECT_EQ(g.sdk().interstitialsShown(), 1);
}

// The road of a level: the loading scene writes 1, the level requests; the next-level button
// switches on the show object after it wrote 1, which shows the loaded advert before its scene
// is replaced; the advert stays over the loading scene, which waits under it, takes every touch
// until it is closed, and then the next level starts and requests its own.
TEST_F(PacingTest, NextLevelButtonShowsTheAdvertRequestedAtTheLevelsStartAcrossSceneChanges) {
  g.program.settings.set("ads.interstitial_load_ms", "500");
  g.writeScene("level_1", std::string(kRequest) + kLevel + kShow);
  g.writeScene("loading", kLoading);
  g.writeScene("level_2", std::string(kRequest) + kShow + kProbeObject);
  progressTables(g.program).levelToLoad = "level_1";
  ASSERT_TRUE(g.load("loading"));
  g.frames(2);
  ASSERT_EQ(g.runtime->sceneName(), "level_1");
  ASSERT_EQ(g.memoryPrefs.getInt("carpmak", 0), 1);
  std::shared_ptr<InterstitialAd> requested = slot();
  ASSERT_TRUE(requested);
  g.frames(40);
  ASSERT_TRUE(requested->isLoaded());

  levelRunState(g.program).nextLevel = 2;
  Vec2 next = g.centreOf("Results/Next");
  g.frame({fingerDown(0, next.x, next.y)});
  EXPECT_EQ(g.sdk().interstitialOnScreen(), requested) << "shown in the frame of the press";
  EXPECT_EQ(g.runtime->sceneName(), "loading");
  g.frame({fingerUp(0, next.x, next.y)});
  g.frames(30);
  // The game stands still under the advert: the loading scene waits to start.
  EXPECT_EQ(g.runtime->sceneName(), "loading");
  EXPECT_FALSE(g.runtime->scene()->find("Loader")->components().front()->started());
  EXPECT_EQ(g.sdk().interstitialOnScreen(), requested);
  EXPECT_TRUE(g.drawn("(ads)/interstitial/picture"));
  g.tap({640, 200});

  closeAdvert();
  EXPECT_EQ(g.sdk().interstitialOnScreen(), nullptr);
  g.frames(2);
  ASSERT_EQ(g.runtime->sceneName(), "level_2");
  EXPECT_NE(slot(), requested) << "the new level requested its own";
  TouchProbe* probe = g.probe("Probe");
  EXPECT_EQ(probe->began, 0) << "the taps on the advert were the advert's";
  g.tap({640, 200});
  EXPECT_EQ(probe->began, 1);
}

TEST_F(PacingTest, NextLevelButtonWhileTheAdvertIsStillLoadingShowsNothing) {
  g.program.settings.set("ads.interstitial_load_ms", "5000");
  g.writeScene("level_1", std::string(kRequest) + kLevel + kShow);
  g.writeScene("loading", kLoading);
  g.writeScene("level_2", kProbeObject);
  ASSERT_TRUE(g.load("level_1"));
  g.frames(2);
  levelRunState(g.program).nextLevel = 2;
  Vec2 next = g.centreOf("Results/Next");
  g.tap(next);
  g.frames(400);  // the load would have ended long ago
  EXPECT_EQ(g.runtime->sceneName(), "level_2");
  EXPECT_TRUE(slot()->isLoaded());
  EXPECT_EQ(g.sdk().interstitialsShown(), 0) << "the show task ended with its scene";
}

// Retries from a reset: each press adds 1; the show object shows at 3, 5 and 8, each time the
// advert that the level's start requested at the count before (1, 3, 5), and then no more.
TEST_F(PacingTest, RetriesShowAtThreeFiveAndEightAndThenNoMore) {
  g.writeScene("level_1", std::string(kRequest) + kLevel + kShow);
  g.memoryPrefs.setInt("carpmak", 1);
  ASSERT_TRUE(g.load("level_1"));
  struct Step {
    int written;
    bool shown;
  } steps[] = {{2, false}, {3, true},  {4, false}, {5, true},   {6, false},
               {7, false}, {8, true},  {9, false}, {10, false}, {11, false}};
  for (auto s : steps) {
    g.frames(10);  // whatever the level's start requested has loaded
    int before = g.sdk().interstitialsShown();
    Vec2 retry = g.centreOf("Results/Retry");
    g.tap(retry);
    EXPECT_EQ(g.memoryPrefs.getInt("carpmak", 0), s.written);
    EXPECT_EQ(g.sdk().interstitialsShown() - before, s.shown ? 1 : 0) << "after writing " << s.written;
    if (g.sdk().interstitialOnScreen()) closeAdvert();
  }
}
