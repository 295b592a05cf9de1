// The shipped levels as the player meets them: the level's request object loads an interstitial
// at its start, the next-level button's show object puts it over the screen, the game waits
// under it, and once it is closed the loading scene opens the next level.
#include <gtest/gtest.h>

#include <optional>

#include "ads/interstitial.h"
#include "ads/r_reklamiste.h"
#include "levelplay/LevelManager.h"
#include "levelplay/progress.h"
#include "platform/ads/house_ads.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "tests/scenario/shipped_game.h"

using namespace zb;
using namespace zb::test;

namespace {

std::optional<Rect> drawn(ShippedGame& g, const std::string& path) {
  for (const OverlayDumpLine& l : g.runtime->dumpOverlays())
    if (l.path == path) return l.rect;
  return std::nullopt;
}

void waitForDecoding(const PictureRef& picture) {
  ASSERT_TRUE(picture);
  if (picture->decoding.valid()) picture->decoding.wait();
}

}  // namespace

TEST(ShippedRoad, NextLevelShowsTheAdvertRequestedAtTheLevelsStartOverTheNextLevel) {
  ShippedGame g;
  g.program.settings.set("ads.interstitial_load_ms", "300");
  progressTables(g.program).levelToLoad = "level_1";
  ASSERT_TRUE(g.load("loading"));
  g.frames(2);
  ASSERT_EQ(g.runtime->sceneName(), "level_1");
  auto requested = r_reklamiste::reklamObjesi(g.program);
  ASSERT_TRUE(requested) << "the level's request object asked for one at count 1";
  g.frames(30);
  ASSERT_TRUE(requested->isLoaded());

  g.runtime->scene()->find("Level")->get<LevelManager>()->Win();
  g.frame();
  SceneObject* next = g.runtime->scene()->find("UI/Results/Next");
  ASSERT_TRUE(next && next->shown());
  Vec2 p = next->get<OverlayImage>()->drawnRect().center();
  g.frame({fingerDown(0, p.x, p.y)});
  HouseAds& sdk = g.ads;
  EXPECT_EQ(sdk.interstitialOnScreen(), requested);
  g.frame({fingerUp(0, p.x, p.y)});
  g.frames(3);
  EXPECT_EQ(g.runtime->sceneName(), "loading") << "the game waits under the advert";
  EXPECT_EQ(sdk.interstitialOnScreen(), requested);
  // Its picture decodes on a worker as it shows; it is drawn once that has ended.
  waitForDecoding(g.program.pictures->find(HouseAds::kHouseAdPicture));
  g.frame();
  // The house advert, a 1280 x 720 picture, fills the 1280 x 720 screen.
  auto picture = drawn(g, "(ads)/interstitial/picture");
  ASSERT_TRUE(picture);
  EXPECT_EQ(*picture, Rect(0, 0, 1280, 720));

  InterstitialLayout l = interstitialLayout(1280, 720, g.program.pictures->find(HouseAds::kHouseAdPicture));
  g.frame({fingerDown(0, l.close.center().x, l.close.center().y)});
  g.frame({fingerUp(0, l.close.center().x, l.close.center().y)});
  EXPECT_EQ(sdk.interstitialOnScreen(), nullptr);
  g.frames(3);
  EXPECT_EQ(g.runtime->sceneName(), "level_2");
  EXPECT_NE(r_reklamiste::reklamObjesi(g.program), requested) << "the next level requested its own";
  EXPECT_EQ(g.runtime->componentErrors(), 0u);
  EXPECT_TRUE(g.warnings().empty()) << g.warnings().front();
}

// The advert's picture is looked up as its load ends, but decoded only when the advert shows
// (the level does not hold it decoded while it plays), on a worker, not in a frame; the loaded
// advert keeps it through a scene change, and lets it go once it has been shown and closed.
TEST(ShippedRoad, TheAdvertsPictureIsFoundWhenItsLoadEndsAndGoesOnceTheAdvertIsClosed) {
  ShippedGame g;
  g.program.settings.set("ads.interstitial_load_ms", "100");
  g.runtime->setScene("still", [](Scene&) {});
  PictureStore& pictures = *g.program.pictures;
  pictures.releaseUnused();
  const size_t before = pictures.size();
  auto ad = g.ads.createInterstitial("zembravo-interstitial-1");
  ad->loadAd(AdRequest::Builder().build());
  g.frame();
  EXPECT_EQ(pictures.size(), before) << "not while it loads";
  g.frames(8);
  ASSERT_TRUE(ad->isLoaded());
  EXPECT_EQ(pictures.size(), before + 1) << "found as the load ended";
  pictures.releaseUnused();
  EXPECT_EQ(pictures.size(), before + 1) << "kept through a scene change while the advert waits";
  PictureRef creative = pictures.find(HouseAds::kHouseAdPicture);
  ASSERT_TRUE(creative);
  EXPECT_FALSE(creative->hasPixels() || creative->decoding.valid()) << "not decoded while it waits";
  ad->show();
  EXPECT_TRUE(creative->decoding.valid()) << "decoding as it shows";
  g.frame();
  ASSERT_EQ(g.ads.interstitialOnScreen(), ad);
  waitForDecoding(creative);
  g.frame();
  creative.reset();
  InterstitialLayout l = interstitialLayout(1280, 720, pictures.find(HouseAds::kHouseAdPicture));
  g.frame({fingerDown(0, l.close.center().x, l.close.center().y)});
  g.frame({fingerUp(0, l.close.center().x, l.close.center().y)});
  ASSERT_EQ(g.ads.interstitialOnScreen(), nullptr);
  g.frame();  // the last frame's drawing lists let go of what they drew
  pictures.releaseUnused();
  EXPECT_EQ(pictures.size(), before) << "let go once shown";
}
