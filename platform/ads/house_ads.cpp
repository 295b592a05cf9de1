#include "platform/ads/house_ads.h"

#include <algorithm>

#include "platform/render/picture.h"
#include "platform/runtime/program.h"
#include "platform/web/web.h"

namespace zb {

namespace {

// What the stand-in answers when it is told to fail, as a real network would say it.
constexpr const char* kNoFillMessage = "No fill";
// Until the settings say otherwise: a load on a phone network takes a moment.
constexpr int kInterstitialLoadMs = 2000;
constexpr int kBannerLoadMs = 1000;
constexpr const char* kDefaultHouseLink = "market://details?id=com.zembravo.cargohaul";

// "9B30FF" -> a colour; anything else is not a colour.
bool parseHexColor(const std::string& s, Color* out) {
  if (s.size() != 6) return false;
  int v[6];
  for (size_t i = 0; i < 6; ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') v[i] = c - '0';
    else if (c >= 'a' && c <= 'f') v[i] = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v[i] = c - 'A' + 10;
    else return false;
  }
  *out = {static_cast<float>(v[0] * 16 + v[1]) / 255.f, static_cast<float>(v[2] * 16 + v[3]) / 255.f,
          static_cast<float>(v[4] * 16 + v[5]) / 255.f, 1};
  return true;
}

// A picture drawn as large as fits inside `box`, centred, its own shape kept.
Rect fitInside(Rect box, const PictureRef& pic) {
  if (!pic || pic->width <= 0 || pic->height <= 0) return box;
  float pw = static_cast<float>(pic->width), ph = static_cast<float>(pic->height);
  float s = std::min(box.width / pw, box.height / ph);
  float w = pw * s, h = ph * s;
  return {box.x + (box.width - w) * 0.5f, box.y + (box.height - h) * 0.5f, w, h};
}

}  // namespace

// --- interstitials ---

void HouseInterstitial::loadAd(const AdRequest&) {
  if (state_ == AdLoadState::loading || showing_) return;
  state_ = AdLoadState::loading;
  spent_ = false;
  sdk_->startLoad(&loadLeft_, &willFail_, "ads.interstitial_load_ms", kInterstitialLoadMs,
                  "ads.interstitial_load_fails");
}

void HouseInterstitial::show() {
  if (!isLoaded() || sdk_->onScreen_) return;
  sdk_->putOnScreen(*this);
}

void HouseInterstitial::destroy() {
  if (showing_) sdk_->takeOffScreen(*this);
  state_ = AdLoadState::idle;
  spent_ = true;
  creative_.reset();
}

// --- banners ---

void HouseBanner::loadAd(const AdRequest& request) {
  if (destroyed_ || state_ == AdLoadState::loading) return;
  state_ = AdLoadState::loading;
  Color c;
  if (parseHexColor(request.extra("color_bg"), &c)) background_ = c;
  sdk_->startLoad(&loadLeft_, &willFail_, "ads.banner_load_ms", kBannerLoadMs, "ads.banner_load_fails");
}

void HouseBanner::show() {
  if (destroyed_) return;
  shown_ = true;
  sdk_->keepBanner(*this, true);
}

void HouseBanner::hide() {
  shown_ = false;
  sdk_->keepBanner(*this, false);
}

void HouseBanner::destroy() {
  hide();
  destroyed_ = true;
}

Rect HouseBanner::rect(int width, int height) const {
  (void)size_;
  (void)position_;  // one size and one edge: the smart banner at the bottom
  return {0, 0, static_cast<float>(width), static_cast<float>(smartBannerHeight(height))};
}

int smartBannerHeight(int screenHeight) {
  if (screenHeight <= 400) return 32;
  if (screenHeight <= 720) return 50;
  return 90;
}

InterstitialLayout interstitialLayout(int width, int height, const PictureRef& picture) {
  InterstitialLayout l;
  float w = static_cast<float>(width), h = static_cast<float>(height);
  l.screen = {0, 0, w, h};
  l.picture = fitInside(l.screen, picture);
  float s = std::min(w, h) / 8.0f;
  float margin = s / 4.0f;
  l.close = {w - s - margin, h - s - margin, s, s};
  return l;
}

// --- the SDK ---

HouseAds::HouseAds(Program& program) : program_(program) {
  backdrop_ = std::make_shared<Picture>();
  backdrop_->name = "ad_backdrop";
  backdrop_->width = 1;
  backdrop_->height = 1;
  backdrop_->rgba = {255, 255, 255, 255};
}

HouseAds::~HouseAds() {
  if (layered_) std::erase(program_.screenLayers, static_cast<ScreenLayer*>(this));
}

void HouseAds::joinScreenLayers() {
  // Only once there is an advert: until then the scene has the screen and the input to itself.
  if (layered_) return;
  layered_ = true;
  program_.screenLayers.push_back(this);
}

std::shared_ptr<InterstitialAd> HouseAds::createInterstitial(const std::string& adUnitId) {
  joinScreenLayers();
  auto ad = std::make_shared<HouseInterstitial>(*this, adUnitId);
  std::erase_if(interstitials_, [](const auto& w) { return w.expired(); });
  interstitials_.push_back(ad);
  return ad;
}

std::shared_ptr<BannerView> HouseAds::createBanner(const std::string& adUnitId, AdSize size, AdPosition position) {
  joinScreenLayers();
  std::erase_if(banners_, [](const auto& w) { return w.expired(); });
  for (auto& w : banners_)
    if (auto old = w.lock(); old && old->adUnitId() == adUnitId) old->destroy();
  auto banner = std::make_shared<HouseBanner>(*this, adUnitId, size, position);
  banners_.push_back(banner);
  return banner;
}

void HouseAds::startLoad(double* loadLeft, bool* willFail, const char* timeKey, int defaultMs, const char* failKey) {
  int ms = program_.settings.getInt(timeKey, defaultMs);
  *loadLeft = std::max(ms, 0) / 1000.0;
  *willFail = program_.settings.get(failKey) == "true";
}

void HouseAds::putOnScreen(HouseInterstitial& ad) {
  // Its pictures decode on workers now; it is drawn once they are ready (creativeReady).
  if (PictureStore* store = program_.pictures) {
    if (!ad.creative_) ad.creative_ = store->findShelved(kHouseAdPicture);
    store->decodeSoon(ad.creative_);
    store->decodeSoon(picture(kClosePicture));
  }
  onScreen_ = ad.shared_from_this();
  ad.showing_ = true;
  ad.spent_ = true;
  ++shownCount_;
}

void HouseAds::takeOffScreen(HouseInterstitial& ad) {
  if (onScreen_.get() != &ad) return;
  ad.showing_ = false;
  ad.creative_.reset();
  ++closedCount_;
  onScreen_.reset();
}

void HouseAds::hideBanners() {
  std::vector<std::shared_ptr<HouseBanner>> kept = kept_;  // hide() edits kept_
  for (const auto& b : kept) b->hide();
}

void HouseAds::keepBanner(HouseBanner& banner, bool on) {
  std::erase_if(kept_, [&](const auto& b) { return b.get() == &banner; });
  if (on) kept_.push_back(banner.shared_from_this());
}

bool HouseAds::openHouseLink() {
  if (!program_.links) return false;
  const std::string& configured = program_.settings.get("ads.house_ad_link");
  return program_.links->open(configured.empty() ? kDefaultHouseLink : configured);
}

PictureRef HouseAds::picture(const char* name) { return program_.pictures ? program_.pictures->find(name) : nullptr; }

bool HouseAds::creativeReady() const {
  return !onScreen_ || !onScreen_->creative_ || !onScreen_->creative_->decodePending();
}

void HouseAds::frame(const InputState& input, int width, int height, double realDt, ScreenLayerTake& take) {
  // Loads end after their time has passed, in the frame loop, as the SDK's callbacks would.
  for (auto& w : interstitials_) {
    auto ad = w.lock();
    if (!ad || ad->state_ != AdLoadState::loading) continue;
    ad->loadLeft_ -= realDt;
    if (ad->loadLeft_ <= 1e-9) {
      ad->state_ = ad->willFail_ ? AdLoadState::failed : AdLoadState::loaded;
      // Found now, its size known, but decoded only when it is to show: a level plays for
      // minutes with the advert loaded, and its picture decoded is nearly a screen of pixels.
      if (ad->state_ == AdLoadState::loaded && program_.pictures)
        ad->creative_ = program_.pictures->findShelved(kHouseAdPicture);
    }
  }
  std::erase_if(interstitials_, [](const auto& w) { return w.expired(); });

  std::vector<std::shared_ptr<HouseBanner>> banners;
  for (auto& w : banners_)
    if (auto b = w.lock()) banners.push_back(std::move(b));
  for (auto& b : banners) {
    if (b->state_ != AdLoadState::loading || b->destroyed_) continue;
    b->loadLeft_ -= realDt;
    if (b->loadLeft_ > 1e-9) continue;
    if (b->willFail_) {
      b->state_ = AdLoadState::failed;
      if (b->onAdFailedToLoad) b->onAdFailedToLoad(kNoFillMessage);
    } else {
      b->state_ = AdLoadState::loaded;
      if (b->onAdLoaded) b->onAdLoaded();
    }
  }

  // The taps of this frame: the touches that began, or a mouse press where the mouse is no finger.
  std::vector<Vec2> taps;
  std::vector<int> tapFingers;
  for (const Touch& t : input.touches)
    if (t.phase == TouchPhase::Began) {
      taps.push_back(t.position);
      tapFingers.push_back(t.fingerId);
    }
  if (taps.empty() && input.mouseWentDown[0]) {
    taps.push_back(input.mousePosition);
    tapFingers.push_back(-1);
  }

  if (onScreen_) {
    // A full-screen advert takes everything, the tap that closes it included, and the game stands
    // still under it as it would on a phone.
    take.everything = true;
    take.holdScene = true;
    // Until its picture is ready nothing of it shows, so no tap can reach it either.
    if (!creativeReady()) return;
    InterstitialLayout l = interstitialLayout(width, height, picture(kHouseAdPicture));
    for (Vec2 p : taps) {
      if (!onScreen_) break;
      if (l.close.contains(p)) {
        takeOffScreen(*onScreen_);
      } else if (l.picture.contains(p)) {
        openHouseLink();
      }
    }
    return;
  }

  // Banners: the last kept one is on top.
  std::vector<std::shared_ptr<HouseBanner>> kept = kept_;
  for (size_t i = 0; i < taps.size(); ++i) {
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
      HouseBanner& b = **it;
      if (!b.visible() || !b.rect(width, height).contains(taps[i])) continue;
      if (tapFingers[i] >= 0) take.fingers.push_back(tapFingers[i]);
      else take.mouse = true;
      // The advert opens, sends the player to the store, and is closed when they come back.
      if (b.onAdOpening) b.onAdOpening();
      bool left = openHouseLink();
      if (left && b.onAdLeavingApplication) b.onAdLeavingApplication();
      if (b.onAdClosed) b.onAdClosed();
      break;
    }
  }
}

void HouseAds::draw(int width, int height, std::vector<ScreenLayerDraw>& out) {
  for (const auto& b : kept_) {
    if (!b->visible()) continue;
    Rect bar = b->rect(width, height);
    OverlayDraw bg;
    bg.rect = bar;
    bg.color = b->background();
    bg.picture = backdrop_;
    out.push_back({"(ads)/banner", bg});
    if (PictureRef pic = picture(kBannerPicture)) {
      OverlayDraw d;
      d.rect = fitInside(bar, pic);
      d.picture = pic;
      out.push_back({"(ads)/banner/picture", d});
    }
  }
  // Whole or not at all: the frames while its picture decodes still show the scene beneath.
  if (onScreen_ && creativeReady()) {
    PictureRef house = picture(kHouseAdPicture);
    InterstitialLayout l = interstitialLayout(width, height, house);
    OverlayDraw bg;
    bg.rect = l.screen;
    bg.color = {0, 0, 0, 1};
    bg.picture = backdrop_;
    out.push_back({"(ads)/interstitial", bg});
    OverlayDraw pic;
    pic.rect = l.picture;
    pic.picture = house;
    out.push_back({"(ads)/interstitial/picture", pic});
    OverlayDraw close;
    close.rect = l.close;
    close.picture = picture(kClosePicture);
    out.push_back({"(ads)/interstitial/close", close});
  }
}

}  // namespace zb
