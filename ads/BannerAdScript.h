// The bottom banner advert: requested when its scene starts, then shown.
// `BannerAdScript` requests the bottom banner when its scene starts and shows it.
// Settings: ads.banner_unit_id (default "zembravo-banner-1"), ads.test_device_id (32 hex digits,
// default our own made-up test phone).
#pragma once

#include <memory>
#include <string>

#include "platform/runtime/component.h"

namespace zb {

class AdRequest;
class BannerView;
class Log;

// Requests a smart banner along the bottom edge when its scene starts, then shows it. The banner
// stays up across scenes until a `banergizle` hides it.
class BannerAdScript : public Component {
  ZB_COMPONENT(BannerAdScript)
 public:
  std::shared_ptr<BannerView> bannerView;  // empty until the scene starts

  void start() override;
  // Creates the banner view, attaches the five handlers and loads it.
  void RequestBanner();
  // The request the banner loads with: test devices, keyword, gender, birthday, child-directed
  // flag and background colour.
  AdRequest createAdRequest() const;

  // The handlers only write their lines to the log (they may run after this component's scene
  // has ended, so they hold the program's log, not the component).
  static void HandleAdLoaded(Log* log);
  static void HandleAdFailedToLoad(Log* log, const std::string& message);
  static void HandleAdOpened(Log* log);
  static void HandleAdClosed(Log* log);
  static void HandleAdLeftApplication(Log* log);
};

}  // namespace zb
