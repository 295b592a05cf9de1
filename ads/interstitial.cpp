#include "ads/interstitial.h"

#include <string>

#include "platform/ads/ads.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/program.h"
#include "platform/runtime/runtime.h"

namespace zb {

namespace {

constexpr const char* kInterstitialUnitKey = "ads.interstitial_unit_id";
constexpr const char* kDefaultInterstitialUnit = "zembravo-interstitial-1";

struct ReklamObjesiSlot {
  std::shared_ptr<InterstitialAd> ad;
};

}  // namespace

int readAdCounter(Program& program) {
  if (!program.prefs) return 1;
  try {
    return program.prefs->getInt("carpmak", 1);
  } catch (...) {
    return 1;
  }
}

std::shared_ptr<InterstitialAd>& r_reklamiste::reklamObjesi(Program& program) {
  return program.global<ReklamObjesiSlot>().ad;
}

void r_reklamiste::start() {
  carp = readAdCounter(program());
  if (!pacingDue(carp)) return;
  std::string unit = program().settings.get(kInterstitialUnitKey);
  if (unit.empty()) unit = kDefaultInterstitialUnit;
  if (!program().ads) return;  // no SDK in this build: nothing is ever loaded
  auto& slot = reklamObjesi(program());
  slot = program().ads->createInterstitial(unit);
  // No options, and nobody waits for the answer: the show component asks later.
  slot->loadAd(AdRequest::Builder().build());
}

void r_reklamgoster::start() {
  carpmasayisi = readAdCounter(program());
  if (!pacingDue(carpmasayisi)) return;
  rt().startTask(this, ReklamiGoster());
}

Task r_reklamgoster::ReklamiGoster() {
  for (;;) {
    const std::shared_ptr<InterstitialAd>& ad = r_reklamiste::reklamObjesi(program());
    if (!ad) co_return;
    if (ad->isLoaded()) {
      ad->show();
      co_return;
    }
    co_await WaitNextFrame();
  }
}

}  // namespace zb
