// Interstitial request: loads a fresh full-screen advert into the shared slot on a due count.
// Loads a fresh interstitial into the shared slot when its scene starts on a due count.
#pragma once

#include <memory>

#include "platform/runtime/component.h"

namespace zb {

class InterstitialAd;
class Program;

class r_reklamiste : public Component {
  ZB_COMPONENT(r_reklamiste)
 public:
  int carp = 0;  // the count read at start

  // The one shared interstitial: empty until the first request, replaced at every request, and
  // kept for the whole run of the program (so a later scene can show it).
  static std::shared_ptr<InterstitialAd>& reklamObjesi(Program& program);

  void start() override;
};

}  // namespace zb
