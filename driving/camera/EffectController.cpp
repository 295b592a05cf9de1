#include "driving/camera/EffectController.h"

#include "driving/camera/ColorCorrectionEffect.h"
#include "driving/camera/GlowEffect.h"
#include "driving/camera/MotionBlurEdge.h"
#include "driving/camera/ReflectionGenerator.h"
#include "platform/runtime/runtime.h"

namespace zb {

namespace {

void switchEffect(Component* c, bool on) {
  if (!c || c->enabled() == on) return;
  auto* effect = dynamic_cast<ImageEffect*>(c);
  // An effect that found at start that it cannot run here stays off.
  if (on && effect && !effect->supported()) return;
  c->setEnabled(on);
  // Its buffers go now, not whenever the frame loop next notices the change.
  if (!on && effect) effect->release();
}

}  // namespace

void EffectController::describe(Fields& f) {
  f.field("generate2dReflection", generate2dReflection);
  f.field("glowEffect", glowEffect);
  f.field("motionBlur", motionBlur);
  f.field("colorCorrection", colorCorrection);
}

void EffectController::frame() {
  const bool on = rt().quality() > 2;
  switchEffect(generate2dReflection, on);
  switchEffect(glowEffect, on);
  switchEffect(motionBlur, on);
  switchEffect(colorCorrection, on);
}

}  // namespace zb
