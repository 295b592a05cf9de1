/*
 * Runs a promotion as one coroutine, FeedTask, beside the per-frame callbacks. The task hides the
 * other elements, downloads a comma-separated line and then either redirects to a store page or
 * loads a picture and allows the close button. `goster` is the shared state: touches and the
 * button set it to 2 through close(), and the task rechecks it after each wait. `ciz` and
 * `cizbutton` tell frame() and gui() when to place the picture and draw the button.
 */
#include "ads/debe.h"

#include <random>
#include <vector>

#include "layout/layout_rule.h"
#include "platform/core/log_text.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/overlay/overlay.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/object.h"
#include "platform/runtime/program.h"
#include "platform/runtime/runtime.h"
#include "platform/web/web.h"

namespace zb {

namespace {

constexpr const char* kFeedEndpointKey = "promo.feed_url";
constexpr const char* kDefaultFeedEndpoint = "https://promo.zembravo.example/feed.txt";
constexpr const char* kStoreDetailsKey = "promo.store_details_page";
constexpr const char* kDefaultStoreDetails = "https://store.zembravo.example/details?id=";
// The feed comes from outside: every download is bounded in time and size.
constexpr const char* kTimeoutKey = "promo.timeout_ms";
constexpr int kDefaultTimeoutMs = 8000;
constexpr const char* kFeedMaxBytesKey = "promo.feed_max_bytes";
constexpr int kDefaultFeedMaxBytes = 4096;  // one short line
constexpr const char* kPictureMaxBytesKey = "promo.picture_max_bytes";
constexpr int kDefaultPictureMaxBytes = 2 * 1024 * 1024;
constexpr const char* kPictureMaxPixelsKey = "promo.picture_max_pixels";
constexpr int kDefaultPictureMaxPixels = 2048 * 2048;
constexpr size_t kMaxPackageIdLength = 150;

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Feed text in a log line is cut shorter than other outside text: one feed line holds four fields.
constexpr size_t kLogMaxChars = 300;

// Empty parts are kept, so positions stay fixed: "a,,b" gives "a", "" and "b", and empty text
// gives one empty part. Nothing is trimmed.
std::vector<std::string> splitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t comma = text.find(',', from);
    if (comma == std::string::npos) {
      parts.push_back(text.substr(from));
      return parts;
    }
    parts.push_back(text.substr(from, comma - from));
    from = comma + 1;
  }
}

// Narrower than linkSchemeAllowed: a link of another scheme which that function accepts is still
// no address to download from.
bool isWebAddress(const std::string& address) {
  return linkSchemeAllowed(address) && (address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0);
}

RequestOptions options(const Settings& s, const char* maxBytesKey, int defaultMaxBytes) {
  RequestOptions o;
  o.timeoutMs = s.getInt(kTimeoutKey, kDefaultTimeoutMs);
  int maxBytes = s.getInt(maxBytesKey, defaultMaxBytes);
  // A zero or negative setting falls back to the default; cast straight to size_t, a negative one
  // would become a huge limit.
  o.maxBytes = maxBytes > 0 ? static_cast<size_t>(maxBytes) : static_cast<size_t>(defaultMaxBytes);
  return o;
}

}  // namespace

// Walks the text once, counting a part at its first letter. "com.game" counts two and passes;
// "game" counts one and fails; "com." ends still waiting for a part; in "a..b" the second dot
// stands where a letter must.
bool looksLikePackageId(const std::string& id) {
  if (id.empty() || id.size() > kMaxPackageIdLength) return false;
  int parts = 0;
  bool partStart = true;
  for (char c : id) {
    if (partStart) {
      if (!isLetter(c)) return false;
      partStart = false;
      ++parts;
    } else if (c == '.') {
      partStart = true;
    } else if (!isLetter(c) && !isDigit(c) && c != '_') {
      return false;
    }
  }
  return !partStart && parts >= 2;
}

std::string promotionFeedAddress(const std::string& endpoint) {
  std::random_device seed;
  std::mt19937 gen(seed());
  // The lower bound rules out leading zeros, so each number has seven digits and the suffix
  // fourteen.
  std::uniform_int_distribution<int> part(1000000, 7999999);
  int a = part(gen);
  int b = part(gen);
  return endpoint + "?p=" + std::to_string(a) + std::to_string(b);
}

void debe::describe(Fields& f) {
  f.field("elemanlar", elemanlar);
  f.field("btnTexture", btnTexture);
  f.field("marketlink", marketlink);
  f.field("url", url);
  f.field("direklink", direklink);
  f.field("direk", direk);
  f.field("goster", goster);
  f.field("ciz", ciz);
  f.field("cizbutton", cizbutton);
}

OverlayImage* debe::image() const { return object().get<OverlayImage>(); }

void debe::start() { rt().startTask(this, FeedTask()); }

// Setting `goster` to 2 makes a FeedTask still waiting on a download stop when it resumes, and
// stops gui() drawing the button.
void debe::close() {
  if (OverlayImage* img = image()) img->imageEnabled = false;
  if (elemanlar) elemanlar->setShown(true);
  goster = 2;
  object().setShown(false);
}

// Used where the task gives up before it has a picture; `goster` stays as it is, since the task
// returns right after.
void debe::dropPromotion() {
  object().setShown(false);
  if (elemanlar) elemanlar->setShown(true);
}

void debe::openFeedLink(const std::string& link) {
  // The link comes from the feed: only the kinds of link the game opens itself leave the game.
  if (!linkSchemeAllowed(link)) {
    rt().log("debe: link not opened: \"" + logSafe(link, kLogMaxChars) + "\"");
    return;
  }
  if (program().links) program().links->open(link);
}

Task debe::FeedTask() {
  goster = 1;
  if (elemanlar) elemanlar->setShown(false);
  ciz = 1;

  Web* web = program().web;
  const Settings& settings = program().settings;
  std::string endpoint = settings.get(kFeedEndpointKey);
  if (endpoint.empty()) endpoint = kDefaultFeedEndpoint;
  if (!web) {
    dropPromotion();
    co_return;
  }
  std::shared_ptr<Download> feed = web->get(promotionFeedAddress(endpoint),
                                            options(settings, kFeedMaxBytesKey, kDefaultFeedMaxBytes));
  co_await WaitFor(feed);
  // Closed or used while the feed was on its way: it is over for good.
  if (goster != 1) co_return;
  if (!feed->error().empty() || feed->text().empty()) {
    dropPromotion();
    co_return;
  }
  std::vector<std::string> fields = splitAtCommas(feed->text());
  // Further fields are ignored. Fewer than four end the promotion before any member is
  // overwritten.
  if (fields.size() < 4) {
    dropPromotion();
    co_return;
  }
  marketlink = fields[0];
  url = fields[1];
  direklink = fields[2];
  direk = fields[3];
  for (size_t i = 0; i < 4; ++i) rt().log(logSafe(fields[i], kLogMaxChars));

  // Only the exact text "evet" asks for the redirect. A bad id, no preference store or an id
  // already recorded falls through to the picture below.
  if (direk == "evet") {
    Prefs* prefs = program().prefs;
    // The id becomes a record's key: anything that is not a package id could name one of the
    // game's own records.
    if (!looksLikePackageId(direklink)) {
      rt().log("debe: not a package id, no redirect: \"" + logSafe(direklink, kLogMaxChars) + "\"");
    } else if (prefs && prefs->getInt(direklink, 0) == 0) {
      if (OverlayImage* img = image()) img->imageEnabled = false;
      if (elemanlar) elemanlar->setShown(true);
      goster = 2;
      std::string page = settings.get(kStoreDetailsKey);
      if (page.empty()) page = kDefaultStoreDetails;
      openFeedLink(page + direklink);
      object().setShown(false);
      ciz = 0;
      cizbutton = 0;
      // The next feed with this id reads 1 in the test above and goes on to the picture instead of
      // redirecting again.
      prefs->setInt(direklink, 1);
      co_return;
    }
  }

  PictureRef picture;
  if (!isWebAddress(url)) {
    rt().log("debe: picture address not fetched: \"" + logSafe(url, kLogMaxChars) + "\"");
  } else {
    RequestOptions opts = options(settings, kPictureMaxBytesKey, kDefaultPictureMaxBytes);
    // Decoded by the web backend off the frame thread: a picture built to be slow to decode
    // must not stall the screen.
    opts.decodePicture = program().pictures ? program().pictures->decoder() : nullptr;
    int maxPixels = settings.getInt(kPictureMaxPixelsKey, kDefaultPictureMaxPixels);
    // Unlike the byte limit, a zero or negative setting here becomes a limit of one pixel, not the
    // default.
    opts.maxPixels = maxPixels > 0 ? static_cast<size_t>(maxPixels) : 1;
    std::string why;
    if (!opts.decodePicture) why = "no picture decoder";
    else {
      std::shared_ptr<Download> got = web->get(url, opts);
      co_await WaitFor(got);
      // The player may have closed the promotion during the picture download; its result is then
      // dropped.
      if (goster != 1) co_return;
      why = got->error();
      picture = got->picture();
      if (picture) picture->name = "promotion";
      else if (why.empty()) why = "does not decode";
    }
    if (!picture) rt().log("debe: promotion picture not shown: " + logSafe(why, kLogMaxChars));
  }
  // Without a picture the promotion still ends with its close button, so the player can leave.
  if (OverlayImage* img = image()) img->picture = picture;
  // Asks for another placement, which centres the picture by the size the earlier one set, if a
  // frame has run since.
  ciz = 1;
  cizbutton = 1;
}

void debe::frame() {
  OverlayImage* img = image();
  if (!img) return;
  int W = rt().width(), H = rt().height();
  if (ciz == 1) {
    // The position is taken from the size before this placement, so the picture is centred from
    // its second placement on.
    float w = img->rect.width, h = img->rect.height;
    // On a 1280 by 720 screen with a rect of 1000 by 600, x becomes 140 and y becomes 60 - 10 =
    // 50.
    img->rect.x = (static_cast<float>(W) - w) * 0.5f;
    img->rect.y = (static_cast<float>(H) - h) * 0.5f - 10;
    img->rect.width = static_cast<float>(W) - fdiv(W, 9.0f);
    img->rect.height = fdiv(H, 1.2f);
    ciz = 0;
  }
  std::vector<Touch> touches = rt().input().touches;
  for (const Touch& t : touches) {
    if (t.phase != TouchPhase::Began || !img->hitTest(t.position)) continue;
    close();
    openFeedLink(marketlink);
  }
}

void debe::gui(Gui& g) {
  if (goster != 1 || cizbutton != 1) return;
  OverlayImage* img = image();
  if (!img) return;
  int W = rt().width(), H = rt().height();
  float w = img->rect.width, h = img->rect.height;
  g.backgroundColor = {0, 0, 0, 0};
  // With the same numbers (1280 + 1000) / 2 = 1140, the right edge of a centred picture. The
  // button starts a little left of that edge and is square, as both sides come from the screen
  // width.
  Rect r{(static_cast<float>(W) + w) * 0.5f - fdiv(W, 25.0f), (static_cast<float>(H) - h) / 3.0f - 15,
         fdiv(W, 12.0f), fdiv(W, 12.0f)};
  if (g.button(r, btnTexture)) close();
}

}  // namespace zb
