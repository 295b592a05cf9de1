// Hands the truck's hard contacts to the dust pool, which throws sparks where they happen.
// The pool adds it to the truck's body at start: the body is what hears its collisions.
#pragma once

#include "platform/runtime/component.h"

namespace zb {

class TyreDust;

class TyreDustHits : public Component {
  ZB_COMPONENT(TyreDustHits)
 public:
  explicit TyreDustHits(TyreDust* pool = nullptr) : pool_(pool) {}
  void contactBegin(const Contact& c) override;

 private:
  TyreDust* pool_;
};

}  // namespace zb
