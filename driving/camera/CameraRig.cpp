#include "driving/camera/CameraRig.h"

#include <algorithm>

#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

void CameraRig::describe(Fields& f) {
  f.field("target", target);
  f.field("mode", mode, {{"chase", 0}, {"topdown", 1}, {"cab", 2}});
  f.field("distance", distance);
  f.field("height", height);
  f.field("lookHeight", lookHeight);
  f.field("lookAhead", lookAhead);
  f.field("smoothTime", smoothTime);
  f.field("lookSmoothTime", lookSmoothTime);
  f.field("groundHeight", groundHeight);
  f.field("groundClearance", groundClearance);
  f.field("topHeight", topHeight);
  f.field("topSmoothTime", topSmoothTime);
  f.field("cabEye", cabEye);
  f.field("cabPitch", cabPitch);
}

void CameraRig::nextMode() {
  int m = (static_cast<int>(mode) + 1) % kModeCount;
  mode = static_cast<Mode>(m < 0 ? 0 : m);
  placed_ = false;
}

void CameraRig::lateFrame() {
  if (!target) return;
  // The scaled step: a paused game holds the camera where it is.
  place(rt().deltaTime(), !placed_);
  placed_ = true;
}

void CameraRig::place(float dt, bool snap) {
  const Vec3 at = target->worldPosition();
  const Quat turn = target->worldRotation();
  SceneObject& self = object();

  if (mode == Mode::cab) {
    // Fixed to the cab: the driver's head moves with the truck.
    self.setWorldPose(at + turn.rotate(cabEye), turn * Quat::axisAngle({1, 0, 0}, cabPitch * kDegToRad));
    return;
  }

  // Heading on the ground plane, so the truck pitching on a ramp does not swing the camera; a
  // truck standing on its nose keeps the last heading.
  Vec3 fwd = turn.rotate({0, 0, 1});
  Vec3 flat = normalize({fwd.x, 0, fwd.z});
  if (flat.length() > 0) heading_ = flat;

  const bool top = mode == Mode::topdown;
  const Vec3 wantEye = top ? at + Vec3{0, topHeight, 0} : at - heading_ * distance + Vec3{0, height, 0};
  const Vec3 wantLook = at + heading_ * lookAhead + Vec3{0, lookHeight, 0};
  if (snap) {
    eye_.snap(wantEye);
    look_.snap(wantLook);
  } else {
    eye_.step(wantEye, top ? topSmoothTime : smoothTime, dt);
    look_.step(wantLook, lookSmoothTime, dt);
  }
  const float floor = groundHeight + groundClearance;
  if (eye_.value.y < floor) {
    eye_.value.y = floor;
    eye_.velocity.y = std::max(eye_.velocity.y, 0.f);
  }

  if (top) {
    // Straight down with the level's +z up the screen, so the parking bays keep their places.
    self.setWorldPose(eye_.value, Quat::axisAngle({1, 0, 0}, 90 * kDegToRad));
  } else {
    self.setWorldPose(eye_.value, lookRotation(look_.value - eye_.value));
  }
}

}  // namespace zb
