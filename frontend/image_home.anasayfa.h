// Home page (ana sayfa), image version: start, free drive, more, policy and exit images.
// The image home screen `anasayfa`: touches on its start, free, more, policy and exit images lead
// to the level select, the free drive, the developer page, the privacy page, or out of the game.
#pragma once

#include "platform/runtime/component.h"

namespace zb {

class OverlayImage;
class OverlayText;

// Kept apart from the button home screen of the same name by its namespace.
namespace image_home {

class anasayfa : public Component {
  ZB_COMPONENT_NAMED(anasayfa, "image_home::anasayfa")
 public:
  OverlayImage* img_policy = nullptr;
  OverlayImage* img_start = nullptr;
  OverlayImage* img_free = nullptr;
  OverlayImage* img_more = nullptr;
  OverlayImage* img_exit = nullptr;
  OverlayImage* img_arka = nullptr;  // the background
  OverlayText* txtloading = nullptr;  // hidden until the free drive loads
  SceneObject* banergizle = nullptr;  // carries the banner hiding, switched off at first

  void describe(Fields& f) override;
  // Phones only: elsewhere the screen ignores the mouse.
  void frame() override;
};

}  // namespace image_home
}  // namespace zb
