// Interstitial pacing: the request component that loads the shared interstitial and the show
// component that puts it on screen, both paced by the stored counter "carpmak".
// Setting: ads.interstitial_unit_id (default "zembravo-interstitial-1").
#pragma once

#include <memory>

#include "platform/runtime/component.h"
#include "platform/runtime/task.h"

namespace zb {

class InterstitialAd;
class Program;

// A count triggers an interstitial at 1, 3, 5 and 8: a reset always does, and a run of retries
// does three more times and then no more until the next reset.
constexpr bool pacingDue(int count) { return count >= 0 && count <= 8 && ((0x12A >> count) & 1) != 0; }

// The counter "carpmak" with its default of 1; a store that cannot be read counts as 1 too.
int readAdCounter(Program& program);

// Loads a fresh interstitial into the shared slot when its scene starts on a due count.
class r_reklamiste : public Component {
  ZB_COMPONENT(r_reklamiste)
 public:
  int carp = 0;  // the count read at start

  // The one shared interstitial: empty until the first request, replaced at every request, and
  // kept for the whole run of the program (so a later scene can show it).
  static std::shared_ptr<InterstitialAd>& reklamObjesi(Program& program);

  void start() override;
};

// Shows the shared interstitial once it is loaded, when its object is switched on on a due count.
class r_reklamgoster : public Component {
  ZB_COMPONENT(r_reklamgoster)
 public:
  int carpmasayisi = 0;  // the count read at start

  void start() override;
  // Asks once per frame until the advert is loaded, shows it and ends; ends with its scene.
  Task ReklamiGoster();
};

}  // namespace zb
