// The advertising SDK stand-in: full-screen interstitials and a bottom banner, served from our own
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

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/picture.h"
#include "platform/runtime/screen_layer.h"

namespace zb {

class Program;
class AdSdk;

enum class AdGender { unknown, male, female };

struct AdDate {
  int year = 0, month = 0, day = 0;
  constexpr bool operator==(const AdDate&) const = default;
};

// What an ad request asks for. Built once with the builder and not changed after.
class AdRequest {
 public:
  // The test device name that stands for every simulator.
  static constexpr const char* kTestDeviceSimulator = "SIMULATOR";

  class Builder;

  const std::vector<std::string>& testDevices() const { return testDevices_; }
  const std::vector<std::string>& keywords() const { return keywords_; }
  AdGender gender() const { return gender_; }
  bool hasBirthday() const { return hasBirthday_; }
  AdDate birthday() const { return birthday_; }
  // Unset until the request says either way.
  bool childDirectedSet() const { return childDirectedSet_; }
  bool childDirected() const { return childDirected_; }
  const std::map<std::string, std::string>& extras() const { return extras_; }
  // An extra's value, or empty.
  std::string extra(const std::string& key) const;

 private:
  std::vector<std::string> testDevices_;
  std::vector<std::string> keywords_;
  AdGender gender_ = AdGender::unknown;
  bool hasBirthday_ = false;
  AdDate birthday_;
  bool childDirectedSet_ = false;
  bool childDirected_ = false;
  std::map<std::string, std::string> extras_;
};

class AdRequest::Builder {
 public:
  Builder& addTestDevice(std::string id);
  Builder& addKeyword(std::string keyword);
  Builder& setGender(AdGender g);
  Builder& setBirthday(AdDate d);
  Builder& tagForChildDirectedTreatment(bool on);
  Builder& addExtra(std::string key, std::string value);
  AdRequest build() const { return request_; }

 private:
  AdRequest request_;
};

enum class AdLoadState { idle, loading, loaded, failed };

// A full-screen advert. Made by AdSdk::createInterstitial; lives as long as someone holds it (the
// SDK holds it while it is on screen).
class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
 public:
  InterstitialAd(AdSdk& sdk, std::string adUnitId) : sdk_(&sdk), adUnitId_(std::move(adUnitId)) {}
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  const std::string& adUnitId() const { return adUnitId_; }
  // Starts loading; returns at once. A second load while one is under way is ignored.
  void loadAd(const AdRequest& request);
  // True once an advert is ready and has not been shown yet.
  bool isLoaded() const { return state_ == AdLoadState::loaded && !spent_; }
  // Puts the loaded advert on screen; does nothing when none is loaded or another covers the
  // screen.
  void show();
  bool showing() const { return showing_; }
  AdLoadState loadState() const { return state_; }
  // Takes the advert off the screen and forgets it.
  void destroy();

 private:
  friend class AdSdk;
  AdSdk* sdk_;
  std::string adUnitId_;
  AdLoadState state_ = AdLoadState::idle;
  double loadLeft_ = 0;  // seconds of real time until the load ends
  bool willFail_ = false;
  bool spent_ = false;
  bool showing_ = false;
};

enum class AdSize { smartBanner };
enum class AdPosition { bottom };

// A banner along the bottom edge. Made by AdSdk::createBanner. Handlers run on the main loop.
class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  BannerView(AdSdk& sdk, std::string adUnitId, AdSize size, AdPosition position)
      : sdk_(&sdk), adUnitId_(std::move(adUnitId)), size_(size), position_(position) {}
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  std::function<void()> onAdLoaded;
  std::function<void(const std::string& message)> onAdFailedToLoad;
  std::function<void()> onAdOpening;
  std::function<void()> onAdClosed;
  std::function<void()> onAdLeavingApplication;

  const std::string& adUnitId() const { return adUnitId_; }
  void loadAd(const AdRequest& request);
  // Shown banners are drawn once loaded; a hidden one is kept but not drawn.
  void show();
  void hide();
  void destroy();
  bool isLoaded() const { return state_ == AdLoadState::loaded; }
  AdLoadState loadState() const { return state_; }
  bool visible() const { return shown_ && !destroyed_ && state_ == AdLoadState::loaded; }
  // The banner's rectangle on a screen of that size, origin bottom-left.
  Rect rect(int width, int height) const;
  // The background colour the request asked for ("color_bg", RRGGBB), else dark grey.
  Color background() const { return background_; }

 private:
  friend class AdSdk;
  AdSdk* sdk_;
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

// One per program, made on first use, drawn as a screen layer.
class AdSdk : public ScreenLayer {
 public:
  explicit AdSdk(Program& program);
  ~AdSdk() override;
  AdSdk(const AdSdk&) = delete;
  AdSdk& operator=(const AdSdk&) = delete;

  std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId);
  // A new banner for an ad unit takes the place of the one before it, so coming back to a screen
  // does not stack banners.
  std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position);

  // Hides every banner that is up, whichever screen asked for it (screens with touch controls
  // along the bottom edge keep the banner off them).
  void hideBanners();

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
  friend class InterstitialAd;
  friend class BannerView;
  void startLoad(double* loadLeft, bool* willFail, const char* timeKey, int defaultMs, const char* failKey);
  void putOnScreen(InterstitialAd& ad);
  void takeOffScreen(InterstitialAd& ad);
  void keepBanner(BannerView& banner, bool on);
  bool openHouseLink();
  PictureRef picture(const char* name);

  Program& program_;
  std::vector<std::weak_ptr<InterstitialAd>> interstitials_;
  std::vector<std::weak_ptr<BannerView>> banners_;
  std::vector<std::shared_ptr<BannerView>> kept_;  // shown banners outlive their scene
  std::shared_ptr<InterstitialAd> onScreen_;
  PictureRef backdrop_;
  int shownCount_ = 0;
  int closedCount_ = 0;
};

// The program's SDK, made and registered as a screen layer on first use.
AdSdk& adSdk(Program& program);

}  // namespace zb
