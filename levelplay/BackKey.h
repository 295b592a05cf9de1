// The back key on a screen reached from another: goes back one screen.
// The back key (the phone's, or Escape on the desktop) on a screen the player reached from
// another: the level select and free drive go back to `scene`, the home screen. Screens where the
// back key does nothing (a level run, the home and entry screens) simply have none, and the
// system never closes the game through it: the game leaves only by its exit button.
#pragma once

#include <string>

#include "platform/runtime/component.h"

namespace zb {

class BackKey : public Component {
  ZB_COMPONENT(BackKey)
 public:
  std::string scene = "anasayfa";
  SceneObject* banergizle = nullptr;  // switched on before leaving, as the screen's own home button does
  void describe(Fields& f) override;
  void frame() override;
};

}  // namespace zb
