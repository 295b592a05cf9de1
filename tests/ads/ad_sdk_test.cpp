// The advertising SDK stand-in: interstitials load in their time, cover the screen and take every
// touch until closed; the smart banner sits along the bottom edge at the height the screen calls for.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/ads/house_ads.h"
#include "tests/ads/ads_game.h"

using namespace zb;
using namespace zb::test;

namespace {

class SdkTest : public ::testing::Test {
 protected:
  // The settings and pictures are in place before the scene loads. The 100 ms load time is what
  // the frame counts in these tests are built on.
  void SetUp() override {
    g.program.settings.set("ads.interstitial_load_ms", "100");
    g.program.settings.set("ads.house_ad_link", "market://details?id=com.zembravo.cargohaul");
    g.addPicture(HouseAds::kHouseAdPicture, 64, 36);
    g.addPicture(HouseAds::kClosePicture, 8, 8);
    g.writeScene("probe", kProbeObject);
    ASSERT_TRUE(g.load("probe"));
  }
  std::shared_ptr<InterstitialAd> loadedAd() {
    auto ad = g.sdk().createInterstitial("zembravo-interstitial-1");
    ad->loadAd(AdRequest::Builder().build());
    // Six frames at 60 a second make 100 ms, the load time set in SetUp.
    g.frames(6);
    EXPECT_TRUE(ad->isLoaded());
    return ad;
  }
  AdsGame g;
};

}  // namespace

TEST_F(SdkTest, InterstitialLoadsInTheBackgroundAndIsReadyAfterItsLoadTime) {
  auto ad = g.sdk().createInterstitial("zembravo-interstitial-1");
  ad->loadAd(AdRequest::Builder().build());
  EXPECT_FALSE(ad->isLoaded()) << "a load never ends inside the call";
  g.frames(5);  // 83 ms of the 100
  EXPECT_FALSE(ad->isLoaded());
  EXPECT_EQ(ad->loadState(), AdLoadState::loading);
  g.frame();
  EXPECT_TRUE(ad->isLoaded());
}

TEST_F(SdkTest, FailingLoadNeverBecomesLoadedAndCannotBeShown) {
  g.program.settings.set("ads.interstitial_load_fails", "true");
  auto ad = g.sdk().createInterstitial("zembravo-interstitial-1");
  ad->loadAd(AdRequest::Builder().build());
  // A full second, ten times the load time, so the advert has had its chance to load and is not
  // merely still loading.
  g.frames(60);
  EXPECT_EQ(ad->loadState(), AdLoadState::failed);
  EXPECT_FALSE(ad->isLoaded());
  ad->show();
  EXPECT_EQ(g.sdk().interstitialOnScreen(), nullptr);
  EXPECT_FALSE(g.drawn("(ads)/interstitial"));
}

TEST_F(SdkTest, ShownInterstitialCoversTheScreenWithTheHouseAdvertAndACloseButton) {
  g.runtime->setScreenSize(1000, 1000);
  g.frame();
  auto ad = loadedAd();
  ad->show();
  EXPECT_FALSE(ad->isLoaded()) << "a shown advert is spent";
  auto backdrop = g.drawn("(ads)/interstitial");
  ASSERT_TRUE(backdrop);
  EXPECT_EQ(*backdrop, Rect(0, 0, 1000, 1000));
  // 64 x 36 fitted to the width, centred, its shape kept.
  auto picture = g.drawn("(ads)/interstitial/picture");
  ASSERT_TRUE(picture);
  EXPECT_FLOAT_EQ(picture->x, 0);
  EXPECT_FLOAT_EQ(picture->width, 1000);
  // Fitted to the width of 1000, the height is 1000 * 36 / 64 = 562.5, and the rest is split
  // evenly: (1000 - 562.5) / 2 = 218.75.
  EXPECT_FLOAT_EQ(picture->height, 562.5f);
  EXPECT_FLOAT_EQ(picture->y, 218.75f);
  auto close = g.drawn("(ads)/interstitial/close");
  ASSERT_TRUE(close);
  // The button's side is an eighth of the screen's 1000, and 843.75 + 125 = 968.75 leaves a margin
  // of 31.25 to the right and top edges, y running upwards.
  EXPECT_EQ(*close, Rect(843.75f, 843.75f, 125, 125));
  // Drawn after everything in the scene.
  auto lines = g.runtime->dumpOverlays();
  EXPECT_EQ(lines.back().path, "(ads)/interstitial/close");
}

TEST_F(SdkTest, ShownInterstitialTakesEveryTouchUntilItsCloseButtonIsTouched) {
  auto ad = loadedAd();
  ad->show();
  TouchProbe* probe = g.probe("Probe");
  // The button's place comes from the layout function for a 1280 x 720 screen, so the tap follows
  // a change in the layout instead of repeating its numbers.
  InterstitialLayout l = interstitialLayout(1280, 720, g.pictures.find(HouseAds::kHouseAdPicture));

  g.tap({640, 200});  // on the advert: its store page opens, the advert stays
  EXPECT_EQ(probe->began, 0);
  ASSERT_EQ(g.links.opened.size(), 1u);
  EXPECT_EQ(g.links.opened[0], "market://details?id=com.zembravo.cargohaul");
  EXPECT_EQ(g.sdk().interstitialOnScreen(), ad);

  g.tap(l.close.center());
  EXPECT_EQ(probe->began, 0) << "the tap that closes the advert is the advert's";
  EXPECT_EQ(g.sdk().interstitialOnScreen(), nullptr);
  EXPECT_EQ(g.sdk().interstitialsClosed(), 1);
  EXPECT_FALSE(g.drawn("(ads)/interstitial"));

  // The same point as the first tap, so the only difference is that the advert is gone.
  g.tap({640, 200});
  EXPECT_EQ(probe->began, 1) << "closed: the scene has its touches back";
}

TEST_F(SdkTest, FingerHeldWhenTheAdvertOpensStaysAwayFromTheSceneUntilItEnds) {
  TouchProbe* probe = g.probe("Probe");
  g.frame({fingerDown(3, 100, 100)});
  EXPECT_EQ(probe->began, 1);
  auto ad = loadedAd();
  ad->show();
  // loadedAd ran six frames with finger 3 still down, and the probe recorded it in them. Clearing
  // here leaves only what the scene sees once the advert is up.
  probe->fingersSeen.clear();
  g.frame({fingerMove(3, 110, 100)});
  InterstitialLayout l = interstitialLayout(1280, 720, g.pictures.find(HouseAds::kHouseAdPicture));
  // The advert closes while finger 3 is still held. Its later move and lift must stay hidden too,
  // or the scene would get the tail of a touch that the advert took over.
  g.tap(l.close.center());
  g.frame({fingerMove(3, 120, 100)});
  g.frame({fingerUp(3, 120, 100)});
  g.frame();
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(probe->fingersSeen.empty()) << "the scene saw finger " << probe->fingersSeen.front();
  // The same finger id comes down again: what was withheld is the old touch, not the id.
  g.frame({fingerDown(3, 100, 100)});
  EXPECT_EQ(probe->began, 2) << "a new touch after the advert is the scene's";
}

TEST_F(SdkTest, MousePressesAreTakenWhileTheAdvertIsUp) {
  auto ad = loadedAd();
  ad->show();
  g.frame({mouseDown(640, 200)});
  g.frame({mouseUp(640, 200)});
  // Both counters are checked, so the press must reach the scene neither as a mouse press nor as a
  // touch.
  EXPECT_EQ(g.probe("Probe")->mousePresses, 0);
  EXPECT_EQ(g.probe("Probe")->began, 0);
}

TEST_F(SdkTest, SecondAdvertCannotCoverTheFirstAndStaysLoaded) {
  auto first = loadedAd();
  auto second = loadedAd();
  first->show();
  second->show();
  EXPECT_EQ(g.sdk().interstitialOnScreen(), first);
  // The refused show() does not spend the second advert, unlike a successful one, after which
  // isLoaded() is false.
  EXPECT_TRUE(second->isLoaded());
  EXPECT_EQ(g.sdk().interstitialsShown(), 1);
}

TEST_F(SdkTest, GameStandsStillUnderTheAdvertUntilItIsClosed) {
  auto ad = loadedAd();
  std::weak_ptr<InterstitialAd> weak = ad;
  ad->show();
  // With the test's own handle dropped, the weak pointer tells whether something else still owns
  // the advert.
  ad.reset();
  TouchProbe* probe = g.probe("Probe");
  // Read after show(), so the frames that loadedAd ran are not part of the comparison.
  int framesBefore = probe->frames;
  double timeBefore = g.runtime->time();
  g.writeScene("other", kProbeObject);
  g.runtime->loadScene("other");
  g.frames(30);
  EXPECT_EQ(probe->frames, framesBefore) << "no frame steps";
  EXPECT_EQ(g.runtime->time(), timeBefore) << "no game time";
  EXPECT_EQ(g.runtime->sceneName(), "probe") << "the scene change waits";
  EXPECT_FALSE(weak.expired()) << "the SDK keeps the advert on screen without its handle";
  EXPECT_TRUE(g.drawn("(ads)/interstitial/picture"));

  InterstitialLayout l = interstitialLayout(1280, 720, g.pictures.find(HouseAds::kHouseAdPicture));
  // Closing lets the waiting scene change go ahead. `probe` belongs to the old scene, so it is not
  // read after this tap.
  g.tap(l.close.center());
  EXPECT_EQ(g.runtime->sceneName(), "other");
  EXPECT_TRUE(weak.expired()) << "closed, it is gone";
  EXPECT_GT(g.runtime->time(), timeBefore);
}

namespace {

// Decodes any file to a 64 x 36 picture, but only once the test opens the gate: the advert's
// picture can be held mid-decoding.
class GatedDecoder : public ImageDecoder {
 public:
  // Blocks the calling thread until open() is called, so the test thread must not wait for a
  // picture while the gate is closed. The file's bytes are ignored, which lets the test write any
  // content.
  PictureRef decode(const std::vector<uint8_t>&, const std::string& name, std::string*, size_t) override {
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition covers both a gate opened before the wait began and a wake-up without a
    // notification.
    changed_.wait(lock, [this] { return open_; });
    ++decodes;
    auto p = std::make_shared<Picture>();
    p->name = name;
    p->width = 64;
    p->height = 36;
    p->rgba.assign(64u * 36u * 4u, 200);
    return p;
  }
  // Does not pass the gate, so the picture's size is available while its decoding is held.
  bool readSize(const std::vector<uint8_t>&, int* w, int* h, std::string*) override {
    *w = 64;
    *h = 36;
    return true;
  }
  void open() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex, so a decoding that has just found the gate closed cannot miss the
    // notification before it sleeps.
    open_ = true;
    changed_.notify_all();
  }
  // Atomic because the test reads it without the mutex while a decoding may run on another thread.
  std::atomic<int> decodes{0};

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

}  // namespace

// Where pictures are drawn, the advert's picture is not decoded while the level plays with the
// advert loaded; shown, it decodes, and the advert stays off the screen, untouchable, until the
// picture is ready, then shows whole. The game stands still under it all along.
TEST_F(SdkTest, AnAdvertShowsWholeOnceItsPictureHasDecoded) {
  // Local to the test body, while g is a fixture member and outlives it. That is why the store
  // holding this decoder's address is replaced on the last line.
  GatedDecoder decoder;
  TempDir folder;
  for (const char* name : {HouseAds::kHouseAdPicture, HouseAds::kClosePicture}) folder.write(std::string(name) + ".png", "x");
  // Replaces the store SetUp filled, so both advert pictures now come from the folder's files and
  // go through the gated decoder.
  g.pictures = PictureStore(&decoder, nullptr);
  g.pictures.addFolder(folder.path());
  // Succeeds with the gate closed: loading the advert does not wait for its picture to be decoded.
  auto ad = loadedAd();
  PictureRef creative = g.pictures.find(HouseAds::kHouseAdPicture);
  ASSERT_TRUE(creative);
  EXPECT_FALSE(creative->decoding.valid()) << "loaded, not decoded";
  g.frames(30);
  EXPECT_EQ(decoder.decodes, 0);

  ad->show();
  EXPECT_TRUE(ad->showing());
  TouchProbe* probe = g.probe("Probe");
  const int framesBefore = probe->frames;
  InterstitialLayout l = interstitialLayout(1280, 720, creative);
  g.tap(l.close.center());
  g.frames(3);
  EXPECT_FALSE(g.drawn("(ads)/interstitial")) << "nothing of it while its picture decodes";
  EXPECT_EQ(g.sdk().interstitialOnScreen(), ad) << "a tap where its close button will be closes nothing";
  EXPECT_EQ(probe->began, 0) << "the advert has the screen";
  EXPECT_EQ(probe->frames, framesBefore) << "the game stands still";

  // The gate has to open before the wait, which would otherwise never return. The frame after it
  // lets the advert appear.
  decoder.open();
  creative->decoding.wait();
  g.frame();
  EXPECT_TRUE(g.drawn("(ads)/interstitial"));
  EXPECT_TRUE(g.drawn("(ads)/interstitial/picture"));
  EXPECT_TRUE(g.drawn("(ads)/interstitial/close"));
  g.tap(l.close.center());
  EXPECT_EQ(g.sdk().interstitialOnScreen(), nullptr);
  g.pictures = PictureStore(nullptr, nullptr);  // its decodings end before the decoder goes
}

TEST(SmartBanner, HeightFollowsTheScreenHeight) {
  // The heights sit on either side of each step: 400 is the last with 32 and 401 the first with
  // 50, 720 the last with 50 and 721 the first with 90.
  struct Case {
    int screenHeight, bannerHeight;
  } cases[] = {{240, 32}, {400, 32}, {401, 50}, {480, 50}, {720, 50}, {721, 90}, {1080, 90}, {2160, 90}};
  for (auto c : cases) EXPECT_EQ(smartBannerHeight(c.screenHeight), c.bannerHeight) << c.screenHeight;
}

TEST_F(SdkTest, BannerRunsAlongTheBottomEdgeAndFollowsAResize) {
  // Even with no load time the banner needs a frame to load, as the check before g.frame() shows.
  g.program.settings.set("ads.banner_load_ms", "0");
  g.addPicture(HouseAds::kBannerPicture, 64, 10);
  auto banner = g.sdk().createBanner("zembravo-banner-1", AdSize::smartBanner, AdPosition::bottom);
  banner->loadAd(AdRequest::Builder().addExtra("color_bg", "9B30FF").build());
  banner->show();
  EXPECT_FALSE(g.drawn("(ads)/banner")) << "not before it has loaded";
  g.frame();
  auto bar = g.drawn("(ads)/banner");
  ASSERT_TRUE(bar);
  EXPECT_EQ(*bar, Rect(0, 0, 1280, 50));
  // The picture keeps its shape inside the bar, centred.
  auto pic = g.drawn("(ads)/banner/picture");
  ASSERT_TRUE(pic);
  // At 50 high, a 64 x 10 picture is 50 * 64 / 10 = 320 wide, and (1280 - 320) / 2 = 480 centres
  // it.
  EXPECT_EQ(*pic, Rect(480, 0, 320, 50));
  Color bg = static_cast<HouseBanner&>(*banner).background();
  EXPECT_NEAR(bg.r, 0x9B / 255.0, 1e-6);
  EXPECT_NEAR(bg.g, 0x30 / 255.0, 1e-6);
  EXPECT_NEAR(bg.b, 0xFF / 255.0, 1e-6);

  // The banner is not loaded again: height 1080 gives 90 and height 360 gives 32, each at the new
  // full width.
  g.runtime->setScreenSize(1920, 1080);
  g.frame();
  EXPECT_EQ(*g.drawn("(ads)/banner"), Rect(0, 0, 1920, 90));
  g.runtime->setScreenSize(640, 360);
  g.frame();
  EXPECT_EQ(*g.drawn("(ads)/banner"), Rect(0, 0, 640, 32));
}
