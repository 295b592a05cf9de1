// The advertising SDK as the game reaches it: full-screen interstitials and a bottom banner, made
// for an ad unit id, loaded with a request, asked whether they are ready, shown and hidden. A
// phone build puts a real SDK behind this; the desktop game and the tests use the house stand-in
// (house_ads.h). Program::ads may be null: then no advert is ever loaded or shown.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zb {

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

// A full-screen advert. Lives as long as someone holds it (the SDK holds it while it is on screen).
class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual const std::string& adUnitId() const = 0;
  // Starts loading; returns at once. A second load while one is under way is ignored.
  virtual void loadAd(const AdRequest& request) = 0;
  // True once an advert is ready and has not been shown yet.
  virtual bool isLoaded() const = 0;
  // Puts the loaded advert on screen; does nothing when none is loaded or another covers the
  // screen.
  virtual void show() = 0;
  virtual bool showing() const = 0;
  virtual AdLoadState loadState() const = 0;
  // Takes the advert off the screen and forgets it.
  virtual void destroy() = 0;
};

enum class AdSize { smartBanner };
enum class AdPosition { bottom };

// A banner along the bottom edge. Handlers run on the main loop.
class BannerView {
 public:
  virtual ~BannerView() = default;
  std::function<void()> onAdLoaded;
  std::function<void(const std::string& message)> onAdFailedToLoad;
  std::function<void()> onAdOpening;
  std::function<void()> onAdClosed;
  std::function<void()> onAdLeavingApplication;

  virtual const std::string& adUnitId() const = 0;
  virtual void loadAd(const AdRequest& request) = 0;
  // Shown banners are drawn once loaded; a hidden one is kept but not drawn.
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void destroy() = 0;
  virtual bool isLoaded() const = 0;
  virtual AdLoadState loadState() const = 0;
  virtual bool visible() const = 0;
};

class AdSdk {
 public:
  virtual ~AdSdk() = default;
  virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
  // A new banner for an ad unit takes the place of the one before it, so coming back to a screen
  // does not stack banners.
  virtual std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
  // Hides every banner that is up, whichever screen asked for it (screens with touch controls
  // along the bottom edge keep the banner off them).
  virtual void hideBanners() = 0;
};

}  // namespace zb
