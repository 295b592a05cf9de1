// Small front-end buttons and choosers: back to the home screen (`ikincimenu`), on to the level
// select (`anamenuyadon`), and the large or small menu by screen height (`telefonmenu`).
#pragma once

#include "platform/runtime/component.h"

namespace zb {

// Its image loads "anasayfa": a touch on the phones (which also switches on the banner hiding),
// the primary mouse button elsewhere.
class ikincimenu : public Component {
  ZB_COMPONENT(ikincimenu)
 public:
  SceneObject* banergizle = nullptr;
  void describe(Fields& f) override;
  void frame() override;
};

// Its image loads "main_menu": a touch on the phones, the primary mouse button elsewhere.
class anamenuyadon : public Component {
  ZB_COMPONENT(anamenuyadon)
 public:
  void frame() override;
};

// Screens more than 350 pixels high get the large menu, others the small one.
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
