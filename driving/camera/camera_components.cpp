/*
 * Adds the camera component types to the given registry, one call for each type.
 * ReflectionGenerator, a base that nothing derives from, is not among them.
 */
#include "driving/camera/camera_components.h"

#include "driving/camera/CameraRig.h"
#include "driving/camera/CameraSwitch.h"
#include "driving/camera/ColorCorrectionEffect.h"
#include "driving/camera/EffectController.h"
#include "driving/camera/GlowEffect.h"
#include "driving/camera/MotionBlurEdge.h"
#include "platform/runtime/registry.h"

namespace zb {

void registerCameraComponents(Registry& r) {
  r.add<CameraRig>();
  r.add<CameraSwitch>();
  r.add<MotionBlurEdge>();
  r.add<GlowEffect>();
  r.add<ColorCorrectionEffect>();
  r.add<EffectController>();
}

}  // namespace zb
