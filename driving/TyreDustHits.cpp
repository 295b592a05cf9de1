/*
 * Forwards contacts unfiltered to the pool, whose hit() drops weak or ground ones.
 */
#include "driving/TyreDustHits.h"

#include "driving/TyreDust.h"

namespace zb {

void TyreDustHits::contactBegin(const Contact& c) {
  // The pool is null when default-constructed.
  if (pool_) pool_->hit(c.point, c.normal, c.impulse, c.otherObject);
}

}  // namespace zb
