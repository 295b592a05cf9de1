// The advertising SDK stand-in (the AdSdk of ads.h): full-screen interstitials and a bottom banner, served from our own
// house adverts and drawn over every scene as a screen layer of the program.
//
// It behaves as a mobile advertising SDK does from the outside: an interstitial is created for
// an ad unit id, loads asynchronously (the load takes `ads.interstitial_load_ms` of real time and
// fails when `ads.interstitial_load_fails` is true), answers is-loaded and, when shown, covers the
// screen with a house advert and a close button, taking every touch until it is closed; the game
// stands still beneath it, as a phone app does under another screen. A shown advert is spent: it
// is no longer loaded. A banner view of the smart-banner size sits along the
// bottom edge, the whole screen wide, its height following the screen height; it loads the same
// way (`ads.banner_load_ms`, `ads.banner_load_fails`), reports to its five handlers, and stays on
// screen across scene changes until it is hidden or destroyed. Touching a shown advert opens
// `ads.house_ad_link`. Everything runs on the main loop; nothing is logged in normal operation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ads.h"
#include "platform/core/math.h"
#include "platform/render/picture.h"
#include "platform/runtime/screen_layer.h"

namespace zb {

class Program;
class HouseAds;

// A house interstitial. Made by HouseAds::createInterstitial.
class HouseInterstitial : public InterstitialAd, public std::enable_shared_from_this<HouseInterstitial> {
 public:
  HouseInterstitial(HouseAds& sdk, std::string adUnitId) : sdk_(&sdk), adUnitId_(std::move(adUnitId)) {}
  HouseInterstitial(const HouseInterstitial&) = delete;
  HouseInterstitial& operator=(const HouseInterstitial&) = delete;

  const std::string& adUnitId() const override { return adUnitId_; }
  void loadAd(const AdRequest& request) override;
  bool isLoaded() const override { return state_ == AdLoadState::loaded && !spent_; }
  void show() override;
  bool showing() const override { return showing_; }
  AdLoadState loadState() const override { return state_; }
  void destroy() override;

 private:
  friend class HouseAds;
  HouseAds* sdk_;
  std::string adUnitId_;
  AdLoadState state_ = AdLoadState::idle;
  double loadLeft_ = 0;  // seconds of real time until the load ends
  bool willFail_ = false;
  bool spent_ = false;
  bool showing_ = false;
  // The advert's picture, looked up as the load ends but decoded only as it is shown, on a worker
  // (the advert draws once it is ready); let go once it has been on the screen.
  PictureRef creative_;
};

// A house banner. Made by HouseAds::createBanner.
class HouseBanner : public BannerView, public std::enable_shared_from_this<HouseBanner> {
 public:
  HouseBanner(HouseAds& sdk, std::string adUnitId, AdSize size, AdPosition position)
      : sdk_(&sdk), adUnitId_(std::move(adUnitId)), size_(size), position_(position) {}
  HouseBanner(const HouseBanner&) = delete;
  HouseBanner& operator=(const HouseBanner&) = delete;

  const std::string& adUnitId() const override { return adUnitId_; }
  void loadAd(const AdRequest& request) override;
  void show() override;
  void hide() override;
  void destroy() override;
  bool isLoaded() const override { return state_ == AdLoadState::loaded; }
  AdLoadState loadState() const override { return state_; }
  bool visible() const override { return shown_ && !destroyed_ && state_ == AdLoadState::loaded; }
  // The banner's rectangle on a screen of that size, origin bottom-left.
  Rect rect(int width, int height) const;
  // The background colour the request asked for ("color_bg", RRGGBB), else dark grey.
  Color background() const { return background_; }

 private:
  friend class HouseAds;
  HouseAds* sdk_;
  std::string adUnitId_;
  AdSize size_;
  AdPosition position_;
  AdLoadState state_ = AdLoadState::idle;
  double loadLeft_ = 0;
  bool willFail_ = false;
  bool shown_ = false;
  bool destroyed_ = false;
  Color background_{0.15f, 0.15f, 0.15f, 1};
};

// The smart banner's height in pixels for a screen height: 32 up to 400, 50 up to 720, 90 above.
int smartBannerHeight(int screenHeight);

// Where the interstitial's parts sit on a screen of that size (origin bottom-left).
struct InterstitialLayout {
  Rect screen;   // the backdrop
  Rect picture;  // the house advert, as large as fits, centred, its own shape kept
  Rect close;    // the close button, top right
};
InterstitialLayout interstitialLayout(int width, int height, const PictureRef& picture);

// One per program, owned by whoever starts the game and set as Program::ads; it joins the
// program's screen layers with the first advert made and leaves them when it ends.
class HouseAds : public AdSdk, public ScreenLayer {
 public:
  explicit HouseAds(Program& program);
  ~HouseAds() override;
  HouseAds(const HouseAds&) = delete;
  HouseAds& operator=(const HouseAds&) = delete;

  std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
  std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
  void hideBanners() override;

  // The interstitial on screen, if any.
  std::shared_ptr<InterstitialAd> interstitialOnScreen() const { return onScreen_; }
  // Counts, for tests and tools.
  int interstitialsShown() const { return shownCount_; }
  int interstitialsClosed() const { return closedCount_; }

  void frame(const InputState& input, int width, int height, double realDt, ScreenLayerTake& take) override;
  void draw(int width, int height, std::vector<ScreenLayerDraw>& out) override;

  // The names of the house pictures the SDK draws.
  static constexpr const char* kHouseAdPicture = "house_ad_1";
  static constexpr const char* kClosePicture = "ad_close";
  static constexpr const char* kBannerPicture = "ad_banner";

 private:
  friend class HouseInterstitial;
  friend class HouseBanner;
  void joinScreenLayers();
  void startLoad(double* loadLeft, bool* willFail, const char* timeKey, int defaultMs, const char* failKey);
  void putOnScreen(HouseInterstitial& ad);
  void takeOffScreen(HouseInterstitial& ad);
  void keepBanner(HouseBanner& banner, bool on);
  bool openHouseLink();
  PictureRef picture(const char* name);
  // Whether the advert on screen can be drawn whole: its picture is not still decoding.
  bool creativeReady() const;

  Program& program_;
  bool layered_ = false;
  std::vector<std::weak_ptr<HouseInterstitial>> interstitials_;
  std::vector<std::weak_ptr<HouseBanner>> banners_;
  std::vector<std::shared_ptr<HouseBanner>> kept_;  // shown banners outlive their scene
  std::shared_ptr<HouseInterstitial> onScreen_;
  PictureRef backdrop_;
  int shownCount_ = 0;
  int closedCount_ = 0;
};

}  // namespace zb
