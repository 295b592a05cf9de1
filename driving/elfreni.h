// Handbrake button (el freni): shows its pulled look while a finger holds it.
// The handbrake button's look: it shows its "on" picture and a linked object from the moment a
// touch begins on it until a touch ends on it.
#pragma once

#include "platform/render/picture.h"
#include "platform/runtime/component.h"

namespace zb {

class elfreni : public Component {
  ZB_COMPONENT(elfreni)
 public:
  PictureRef elfrenion;       // shown while on
  PictureRef elfrenioff;      // shown while off
  SceneObject* far = nullptr; // shown while on, hidden while off
  // The level's parking mark: `far`'s text stands where the level layout keeps it, beside the
  // handbrake and clear of every control, on any screen.
  bool placeFar = false;

  void describe(Fields& f) override;
  void start() override { placeMark(); }
  void frame() override;

 private:
  void placeMark();
  int placedW_ = -1, placedH_ = -1;
};

}  // namespace zb
