// Interstitial pacing: when the stored counter "carpmak" makes an interstitial due, read by the
// request (`r_reklamiste`) and the show (`r_reklamgoster`) components alike.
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

}  // namespace zb
