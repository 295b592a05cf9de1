#include "ads/r_reklamiste.h"

#include <string>

#include "ads/interstitial.h"
#include "platform/ads/ads.h"
#include "platform/runtime/program.h"

namespace zb {

namespace {

constexpr const char* kInterstitialUnitKey = "ads.interstitial_unit_id";
constexpr const char* kDefaultInterstitialUnit = "zembravo-interstitial-1";

struct ReklamObjesiSlot {
  std::shared_ptr<InterstitialAd> ad;
};

}  // namespace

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

}  // namespace zb
