// Lays its image over one half of another, giving one picture two touch areas.
// Lays its overlay image over the upper or lower half of another image, so one picture (the gear
// panel with its up and down arrows) carries two touch areas that follow its layout.
#pragma once

#include "platform/runtime/component.h"

namespace zb {

class OverlayImage;

class ImageHalf : public Component {
  ZB_COMPONENT(ImageHalf)
 public:
  enum class Half { upper = 0, lower = 1 };
  OverlayImage* panel = nullptr;  // the image whose half this one covers
  Half half = Half::upper;

  void describe(Fields& f) override;
  // Placed at start and again every frame, so a panel placed later or resized is followed.
  void start() override { place(); }
  void frame() override { place(); }
  void place();
};

}  // namespace zb
