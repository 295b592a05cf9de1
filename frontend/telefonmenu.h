// Phone menu (telefon menu): shows the large menu on tall screens, the small one elsewhere.
// Screens more than 350 pixels high get the large menu, others the small one.
#pragma once

#include "platform/runtime/component.h"

namespace zb {

class telefonmenu : public Component {
  ZB_COMPONENT(telefonmenu)
 public:
  SceneObject* buyuk = nullptr;
  SceneObject* kucuk = nullptr;
  void describe(Fields& f) override;
  void start() override;
};

// True when the large menu fits a screen `H` pixels high.
constexpr bool largeMenuFits(int H) { return H >= 351; }

}  // namespace zb
