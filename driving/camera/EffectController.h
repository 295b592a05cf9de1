// Switches the camera's image effects on above graphics quality 2 and off at 2 and below.
#pragma once

#include "platform/runtime/component.h"

namespace zb {

class ReflectionGenerator;
class GlowEffect;
class MotionBlurEdge;
class ColorCorrectionEffect;

class EffectController : public Component {
  ZB_COMPONENT(EffectController)
 public:
  // Each link is optional.
  ReflectionGenerator* generate2dReflection = nullptr;
  GlowEffect* glowEffect = nullptr;
  MotionBlurEdge* motionBlur = nullptr;
  ColorCorrectionEffect* colorCorrection = nullptr;

  void describe(Fields& f) override;
  // Every frame, so a change of quality shows on the next frame.
  void frame() override;
};

}  // namespace zb
