// The promotion feed comes from a server we do not control: whatever it sends, the promotion
// screen must not crash, must store records only under package-like keys, and must open only
// links with the game's schemes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_game.h"
#include "ads/ads_components.h"
#include "ads/debe.h"
#include "platform/engine/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/memory_prefs.h"
#include "platform/render/graphics.h"
#include "platform/render/picture.h"
#include "platform/render/sdl_image_decoder.h"
#include "platform/runtime/program.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/sceneio/scene_loader.h"
#include "platform/web/web.h"

namespace {

// Answers every request at once with the fuzzer's bytes: the feed line, then the "picture".
class BytesWeb : public zb::Web {
 public:
  std::string body;
  std::vector<std::pair<std::shared_ptr<zb::Download>, zb::RequestOptions>> pending;
  std::shared_ptr<zb::Download> get(const std::string& url, const zb::RequestOptions& opts) override {
    auto d = std::make_shared<zb::Download>(url);
    pending.emplace_back(d, opts);
    return d;
  }
  // Picture downloads are decoded as the real backend does, only here on this thread.
  void poll() override {
    for (auto& [d, opts] : pending) {
      if (!opts.decodePicture) {
        d->finish(body, "", 200);
        continue;
      }
      zb::PictureRef picture;
      std::string error;
      zb::decodeDownloadedPicture(body, opts, &picture, &error);
      d->finish({}, error, 200, picture);
    }
    pending.clear();
  }
  bool reachable(const std::string&, int) override { return false; }
  void drain(int) override {}
};

// Keeps every link the screen asks to open, refused or not: the screen itself must never ask
// for one outside the game's schemes, whatever the feed says.
class CheckingLinks : public zb::Links {
 public:
  bool open(const std::string& url) override {
    asked.push_back(url);
    return zb::linkSchemeAllowed(url);  // refused as the real opener does
  }
  void quit() override {}
  std::vector<std::string> asked;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zb::Log& log = zb::fuzz::quietLog();
  static zb::Registry registry = [] {
    zb::Registry r;
    zb::registerPlatformComponents(r);
    zb::registerAdsComponents(r);
    return r;
  }();
  static auto graphics = zb::makeNullGraphics();
  static auto decoder = zb::makeSdlImageDecoder();
  zb::MemoryPrefs prefs;
  zb::PictureStore pictures(decoder.get(), &log);
  BytesWeb web;
  web.body.assign(reinterpret_cast<const char*>(data), size);
  CheckingLinks links;
  zb::Program program;
  program.log = &log;
  program.prefs = &prefs;
  program.graphics = graphics.get();
  program.pictures = &pictures;
  program.registry = &registry;
  program.web = &web;
  program.links = &links;
  program.settings.set("promo.feed_url", "http://127.0.0.1:9/feed.txt");
  program.settings.set("promo.store_details_page", "https://store.zembravo.example/details?id=");
  zb::Runtime rt(program);
  std::string error;
  bool ok = false;
  rt.setScene("promo", [&](zb::Scene& s) {
    ok = zb::loadSceneText(program,
                           "[[object]]\nname = \"Elements\"\n[[object]]\nname = \"Promo\"\n"
                           "[[object.component]]\ntype = \"OverlayImage\"\n[[object.component]]\ntype = \"debe\"\n"
                           "elemanlar = \"Elements\"\n",
                           "promo.toml", s, &error);
  });
  if (!ok) __builtin_trap();
  // A touch on the picture in the middle of the run, so its link is tried too.
  for (int i = 0; i < 6; ++i) {
    std::vector<zb::InputEvent> events;
    if (i == 3 || i == 4) {
      zb::InputEvent e;
      e.type = i == 3 ? zb::InputEvent::FingerDown : zb::InputEvent::FingerUp;
      e.position = {640, 360};
      events.push_back(e);
    }
    rt.runFrame(1.0 / 60.0, events);
  }
  for (const zb::PrefEntry& e : prefs.list())
    if (!zb::looksLikePackageId(e.key)) __builtin_trap();  // a feed chose a record's key
  for (const std::string& l : links.asked)
    if (!zb::linkSchemeAllowed(l)) __builtin_trap();  // the screen asked for a link it must not open
  log.clearCaptured();
  return 0;
}
