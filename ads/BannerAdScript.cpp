/*
 * Requests a banner through the program's ads SDK when the scene starts, wires its events to log
 * lines and asks for it to be shown. The unit and test device ids come from the settings, with
 * built-in fallbacks. The view lives in a shared pointer that `banergizle` reads to hide it;
 * without an SDK that pointer stays empty and nothing else happens.
 */
#include "ads/BannerAdScript.h"

#include "platform/ads/ads.h"
#include "platform/core/log.h"
#include "platform/runtime/program.h"

namespace zb {

namespace {

constexpr const char* kBannerUnitKey = "ads.banner_unit_id";
constexpr const char* kDefaultBannerUnit = "zembravo-banner-1";
constexpr const char* kTestDeviceKey = "ads.test_device_id";
// Our own made-up test phone, until the settings name another.
constexpr const char* kDefaultTestDevice = "7D6238F802C569A476CBE2C49A7850C7";

std::string setting(Program& p, const char* key, const char* def) {
  const std::string& v = p.settings.get(key);
  // An empty value counts as unset. The text is copied, so the caller holds no reference into the
  // settings.
  return v.empty() ? def : v;
}

void write(Log* log, const std::string& line) {
  if (log) log->line(line);
}

}  // namespace

void BannerAdScript::start() {
  RequestBanner();
  // RequestBanner may leave the pointer empty, hence the test. The show follows the load request
  // without waiting for onAdLoaded.
  if (bannerView) bannerView->show();
}

void BannerAdScript::RequestBanner() {
  if (!program().ads) return;  // no SDK in this build: no banner
  bannerView = program().ads->createBanner(setting(program(), kBannerUnitKey, kDefaultBannerUnit),
                                           AdSize::smartBanner, AdPosition::bottom);
  Log* log = program().log;
  // The handlers go on before loadAd, so an event raised during that call already finds them.
  bannerView->onAdLoaded = [log] { HandleAdLoaded(log); };
  bannerView->onAdFailedToLoad = [log](const std::string& message) { HandleAdFailedToLoad(log, message); };
  bannerView->onAdOpening = [log] { HandleAdOpened(log); };
  bannerView->onAdClosed = [log] { HandleAdClosed(log); };
  bannerView->onAdLeavingApplication = [log] { HandleAdLeftApplication(log); };
  bannerView->loadAd(createAdRequest());
}

AdRequest BannerAdScript::createAdRequest() const {
  return AdRequest::Builder()
      .addTestDevice(AdRequest::kTestDeviceSimulator)
      .addTestDevice(setting(program(), kTestDeviceKey, kDefaultTestDevice))
      .addKeyword("game")
      .setGender(AdGender::male)
      .setBirthday({1985, 1, 1})
      .tagForChildDirectedTreatment(false)
      .addExtra("color_bg", "9B30FF")
      .build();
}

void BannerAdScript::HandleAdLoaded(Log* log) { write(log, "HandleAdLoaded event received."); }

void BannerAdScript::HandleAdFailedToLoad(Log* log, const std::string& message) {
  write(log, "HandleFailedToReceiveAd event received with message: " + message);
}

void BannerAdScript::HandleAdOpened(Log* log) { write(log, "HandleAdOpened event received"); }

void BannerAdScript::HandleAdClosed(Log* log) { write(log, "HandleAdClosed event received"); }

void BannerAdScript::HandleAdLeftApplication(Log* log) { write(log, "HandleAdLeftApplication event received"); }

}  // namespace zb
