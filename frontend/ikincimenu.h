// Second menu (ikinci menu): its image goes back to the home screen.
// Its image loads "anasayfa": a touch on the phones (which also switches on the banner hiding),
// the primary mouse button elsewhere.
#pragma once

#include "platform/runtime/component.h"

namespace zb {

class ikincimenu : public Component {
  ZB_COMPONENT(ikincimenu)
 public:
  SceneObject* banergizle = nullptr;
  void describe(Fields& f) override;
  void frame() override;
};

}  // namespace zb
