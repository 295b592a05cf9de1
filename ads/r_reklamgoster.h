// Interstitial show: puts the shared full-screen advert up once it has loaded, on a due count.
// Shows the shared interstitial once it is loaded, when its object is switched on on a due count.
#pragma once

#include "platform/runtime/component.h"
#include "platform/runtime/task.h"

namespace zb {

class r_reklamgoster : public Component {
  ZB_COMPONENT(r_reklamgoster)
 public:
  int carpmasayisi = 0;  // the count read at start

  void start() override;
  // Asks once per frame until the advert is loaded, shows it and ends; ends with its scene.
  Task ReklamiGoster();
};

}  // namespace zb
