/*
 * Without a preference store, or when reading throws, the counter reads as 1, which is due.
 */
#include "ads/interstitial.h"

#include "platform/prefs/prefs.h"
#include "platform/runtime/program.h"

namespace zb {

int readAdCounter(Program& program) {
  if (!program.prefs) return 1;
  try {
    return program.prefs->getInt("carpmak", 1);
  } catch (...) {
    return 1;
  }
}

}  // namespace zb
