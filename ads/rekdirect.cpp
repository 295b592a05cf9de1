/*
 * Opens the link only while `etx` reads 1, its default when nothing is stored; without a
 * preference store nothing opens.
 */
#include "ads/rekdirect.h"

#include "ads/store_links.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/program.h"

namespace zb {

void rekdirect::start() {
  Prefs* prefs = program().prefs;
  if (!prefs || prefs->getInt("etx", 1) != 1) return;
  openStoreLink(*this, StoreLink::siblingRedirect);
  prefs->setInt("etx", 2);
}

}  // namespace zb
