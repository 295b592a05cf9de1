// The banner component: its request, the five handlers' log lines, hiding by `banergizle`, and a
// banner that stays up across scenes until it is hidden.
#include <gtest/gtest.h>

#include <algorithm>

#include "ads/BannerAdScript.h"
#include "ads/banergizle.h"
#include "platform/runtime/object.h"
#include "tests/ads/ads_game.h"

using namespace zb;
using namespace zb::test;

namespace {

// HideBanner starts switched off, so the banner stays up until a test shows that object. Its
// `reklam` field names the object whose banner it hides.
const char* kBannerScene = R"(
[[object]]
name = "Banner"
[[object.component]]
type = "BannerAdScript"

[[object]]
name = "HideBanner"
shown = false
[[object.component]]
type = "banergizle"
reklam = "Banner"
)";

class BannerTest : public ::testing::Test {
 protected:
  // Writes the scenes but loads none, so each test can still change the ads settings before the
  // banner component starts.
  void SetUp() override {
    g.program.settings.set("ads.banner_load_ms", "50");
    g.program.settings.set("ads.house_ad_link", "market://details?id=com.zembravo.cargohaul");
    g.addPicture(HouseAds::kBannerPicture, 64, 10);
    g.writeScene("banner", std::string(kBannerScene) + kProbeObject);
    g.writeScene("other", kProbeObject);
  }
  // Has no null checks: call it only while the "banner" scene is the current one.
  BannerAdScript* banner() { return g.runtime->scene()->find("Banner")->get<BannerAdScript>(); }
  // Keeps the captured log lines that begin with "Handle", in order, so that other logging does
  // not disturb the comparisons.
  std::vector<std::string> handlerLines() {
    std::vector<std::string> out;
    for (const std::string& l : g.log.captured())
      if (l.rfind("Handle", 0) == 0) out.push_back(l);
    return out;
  }
  AdsGame g;
};

}  // namespace

TEST_F(BannerTest, RequestCarriesTestDevicesKeywordGenderBirthdayChildFlagAndBackground) {
  g.program.settings.set("ads.test_device_id", "0123456789ABCDEF0123456789ABCDEF");
  ASSERT_TRUE(g.load("banner"));
  AdRequest r = banner()->createAdRequest();
  // The order matters in this comparison: the simulator entry first, then the id from the setting.
  EXPECT_EQ(r.testDevices(), (std::vector<std::string>{"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"}));
  EXPECT_EQ(r.keywords(), std::vector<std::string>{"game"});
  EXPECT_EQ(r.gender(), AdGender::male);
  ASSERT_TRUE(r.hasBirthday());
  EXPECT_EQ(r.birthday(), (AdDate{1985, 1, 1}));
  EXPECT_TRUE(r.childDirectedSet());
  EXPECT_FALSE(r.childDirected());
  EXPECT_EQ(r.extras(), (std::map<std::string, std::string>{{"color_bg", "9B30FF"}}));
}

TEST_F(BannerTest, WithoutATestDeviceSettingOurOwnMadeUpIdIsUsed) {
  ASSERT_TRUE(g.load("banner"));
  AdRequest r = banner()->createAdRequest();
  ASSERT_EQ(r.testDevices().size(), 2u);
  const std::string& id = r.testDevices()[1];
  EXPECT_EQ(id.size(), 32u);
  // The cast is needed because isxdigit is undefined for a negative char.
  EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) << id;
}

TEST_F(BannerTest, StartRequestsASmartBannerAtTheBottomAndLogsWhenItHasLoaded) {
  g.program.settings.set("ads.banner_unit_id", "zembravo-banner-7");
  ASSERT_TRUE(g.load("banner"));
  g.frame();
  ASSERT_TRUE(banner()->bannerView);
  EXPECT_EQ(banner()->bannerView->adUnitId(), "zembravo-banner-7");
  EXPECT_TRUE(handlerLines().empty()) << "loading takes its time";
  // Three frames at 60 a second cover the 50 ms load time set in SetUp.
  g.frames(3);
  EXPECT_EQ(handlerLines(), std::vector<std::string>{"HandleAdLoaded event received."});
  EXPECT_EQ(*g.drawn("(ads)/banner"), Rect(0, 0, 1280, 50));
}

TEST_F(BannerTest, FailedLoadLogsTheMessageAndShowsNothing) {
  g.program.settings.set("ads.banner_load_fails", "true");
  ASSERT_TRUE(g.load("banner"));
  // Ten frames are about 167 ms, well past the load time, so the failure has been reported by
  // then.
  g.frames(10);
  EXPECT_EQ(handlerLines(), std::vector<std::string>{"HandleFailedToReceiveAd event received with message: No fill"});
  EXPECT_FALSE(g.drawn("(ads)/banner"));
}

TEST_F(BannerTest, TouchOnTheBannerOpensLeavesAndClosesAndIsNotTheScenes) {
  ASSERT_TRUE(g.load("banner"));
  g.frames(10);
  // Drops the line logged when the banner loaded, leaving only what the tap causes.
  g.log.clearCaptured();
  // At y = 20 the tap lands inside the bar, which covers 0 to 50 from the bottom edge. The later
  // tap at y = 300 is well above it.
  g.tap({640, 20});
  EXPECT_EQ(handlerLines(), (std::vector<std::string>{"HandleAdOpened event received",
                                                      "HandleAdLeftApplication event received",
                                                      "HandleAdClosed event received"}));
  EXPECT_EQ(g.links.opened, std::vector<std::string>{"market://details?id=com.zembravo.cargohaul"});
  EXPECT_EQ(g.probe("Probe")->began, 0);
  g.tap({640, 300});
  EXPECT_EQ(g.probe("Probe")->began, 1) << "above the banner the touch is the scene's";
}

TEST_F(BannerTest, RefusedHouseLinkOpensAndClosesWithoutLeaving) {
  // A link that is refused: the banner still reports opened and closed, but not leaving the
  // application, and no link is recorded as opened.
  g.program.settings.set("ads.house_ad_link", "javascript:alert(1)");
  ASSERT_TRUE(g.load("banner"));
  g.frames(10);
  g.log.clearCaptured();
  g.tap({640, 20});
  EXPECT_EQ(handlerLines(), (std::vector<std::string>{"HandleAdOpened event received", "HandleAdClosed event received"}));
  EXPECT_TRUE(g.links.opened.empty());
}

TEST_F(BannerTest, BannerStaysUpAcrossScenesUntilABannerHideStarts) {
  ASSERT_TRUE(g.load("banner"));
  g.frames(10);
  // Left without hiding: the banner is still there over the next screen, as banners are.
  g.runtime->loadScene("other");
  g.frames(2);
  EXPECT_TRUE(g.drawn("(ads)/banner"));

  // Loading the scene again starts a second banner component while the first banner is still up.
  ASSERT_TRUE(g.load("banner"));
  g.frames(10);
  int bars = 0;
  // Each comparison adds 0 or 1, so `bars` counts the banner backgrounds drawn.
  for (const auto& l : g.runtime->dumpOverlays()) bars += l.path == "(ads)/banner";
  EXPECT_EQ(bars, 1) << "a new banner for the same unit takes the old one's place";

  g.runtime->scene()->find("HideBanner")->setShown(true);
  g.frame();
  EXPECT_FALSE(g.drawn("(ads)/banner"));
  g.runtime->loadScene("other");
  g.frames(2);
  EXPECT_FALSE(g.drawn("(ads)/banner"));
  // The same point that the visible banner would have taken now reaches the probe in "other".
  g.tap({640, 20});
  EXPECT_EQ(g.probe("Probe")->began, 1) << "a hidden banner takes no touches";
}

TEST_F(BannerTest, BannerHideActsOnceWhenFirstSwitchedOn) {
  ASSERT_TRUE(g.load("banner"));
  g.frames(10);
  SceneObject* hide = g.runtime->scene()->find("HideBanner");
  hide->setShown(true);
  g.frame();
  hide->setShown(false);
  // Puts the banner back by hand. Without this the last check could not tell a second hide from
  // the first one still in effect.
  banner()->bannerView->show();
  hide->setShown(true);
  g.frame();
  EXPECT_TRUE(g.drawn("(ads)/banner")) << "switched on again, it does nothing more";
}

TEST_F(BannerTest, BannerHideWithoutABannerDoesNothing) {
  // Two ways of having nothing to hide: no object is named at all, or the named object is switched
  // off, so its component has not created a banner.
  struct Case {
    const char* name;
    const char* scene;
  } cases[] = {
      {"empty reference", R"(
[[object]]
name = "HideBanner"
[[object.component]]
type = "banergizle"
)"},
      {"banner never created", R"(
[[object]]
name = "Banner"
shown = false
[[object.component]]
type = "BannerAdScript"

[[object]]
name = "HideBanner"
[[object.component]]
type = "banergizle"
reklam = "Banner"
)"},
  };
  for (auto c : cases) {
    // A new game for each case, so neither banners nor component errors carry over from one to the
    // next.
    AdsGame game;
    game.writeScene("s", c.scene);
    ASSERT_TRUE(game.load("s")) << c.name;
    game.frames(3);
    EXPECT_EQ(game.runtime->componentErrors(), 0u) << c.name;
    EXPECT_FALSE(game.drawn("(ads)/banner")) << c.name;
  }
}
