#include "driving/camera/CameraRig.h"

#include <algorithm>
#include <cmath>

#include "platform/render/render_components.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/scene_replay.h"
#include "platform/runtime/scene.h"
#include "settings/game_settings.h"

namespace {
constexpr float kBackingSpeed = 0.3f;   // m/s backwards that counts as backing up
constexpr float kForwardSpeed = 0.5f;   // m/s forwards that ends it
}  // namespace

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
  f.field("lookBackReversing", lookBackReversing);
  f.field("swingSmoothTime", swingSmoothTime);
  f.field("topShows", topShows);
  f.field("topMargin", topMargin);
  f.field("topMaxHeight", topMaxHeight);
  f.field("topClearBottom", topClearBottom);
  f.field("topClearTop", topClearTop);
  f.field("topHeight", topHeight);
  f.field("topSmoothTime", topSmoothTime);
  f.field("cabEye", cabEye);
  f.field("cabPitch", cabPitch);
}

void CameraRig::start() {
  // The player's chosen view, once they have chosen one; until then the scene's.
  if (Prefs* prefs = program().prefs; prefs && prefs->hasKey(settings_key::camera)) {
    const std::string view = GameSettings::load(*prefs).camera;
    for (int m = 0; m < kModeCount; ++m)
      if (view == kCameraViews[m]) mode = static_cast<Mode>(m);
  }
  // A replay is watched from behind the truck; the camera button still switches the view.
  if (sceneReplay(program()).playing) mode = Mode::chase;
  shows_.clear();
  Scene* s = object().scene();
  for (const std::string& name : topShows) {
    // A path from the scene's root, else the first object of that name anywhere.
    SceneObject* o = s ? s->find(name) : nullptr;
    if (!o && s) o = s->findAnywhere(name);
    if (o && o != target) shows_.push_back(o);
  }
}

bool CameraRig::reversing() {
  // The truck's motion along its heading since the last frame; a little of it either way is
  // needed to swing, so standing still or a wobble keeps the view as it is.
  Vec3 at = target->worldPosition();
  const Quat turn = target->worldRotation();
  float dt = rt().deltaTime();
  float speed = placed_ && dt > 0 ? dot(at - lastAt_, turn.rotate({0, 0, 1})) / dt : 0;
  lastAt_ = at;
  if (!lookBackReversing) return false;
  if (speed < -kBackingSpeed) return true;
  if (speed > kForwardSpeed) return false;
  return backing_;
}

void CameraRig::topFrame(Vec3 at, Vec3* centre, float* height) const {
  float lo[2] = {at.x, at.z}, hi[2] = {at.x, at.z};
  for (const SceneObject* o : shows_) {
    if (!o->shown()) continue;
    Vec3 p = o->worldPosition();
    lo[0] = std::min(lo[0], p.x);
    lo[1] = std::min(lo[1], p.z);
    hi[0] = std::max(hi[0], p.x);
    hi[1] = std::max(hi[1], p.z);
  }
  // Half the ground the view must hold, across and up the screen, with the margin round it.
  float halfX = (hi[0] - lo[0]) / 2 + topMargin, halfZ = (hi[1] - lo[1]) / 2 + topMargin;
  float below = std::clamp(topClearBottom, 0.0f, 0.8f), above = std::clamp(topClearTop, 0.0f, 0.8f - below);
  const Camera* cam = object().get<Camera>();
  float fov = cam ? std::clamp(cam->fov, 5.0f, 170.0f) : 60.0f;
  float tanHalf = std::tan(fov * 0.5f * kDegToRad);
  float aspect = rt().height() > 0 ? static_cast<float>(rt().width()) / static_cast<float>(rt().height()) : 16.0f / 9;
  // The band between what covers the screen's bottom and top holds 1 - below - above of its
  // height; the band's middle lies (below - above) half heights up the screen (the level's +z)
  // from the picture's middle.
  float need = std::max(halfZ / (tanHalf * (1 - below - above)), halfX / (tanHalf * aspect));
  *height = std::clamp(need, topHeight, std::max(topMaxHeight, topHeight));
  *centre = {(lo[0] + hi[0]) / 2, at.y, (lo[1] + hi[1]) / 2 - *height * tanHalf * (below - above)};
}

void CameraRig::nextMode() {
  int m = (static_cast<int>(mode) + 1) % kModeCount;
  mode = static_cast<Mode>(m < 0 ? 0 : m);
  placed_ = false;
}

void CameraRig::lateFrame() {
  if (!target) return;
  if (rt().deltaTime() <= 0 && placed_) return;  // a paused game holds the camera where it is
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
  const bool wasBacking = backing_;
  backing_ = !top && reversing();
  // Backing up, the view stands ahead of the truck and looks back over it at what it backs into.
  const Vec3 view = backing_ ? heading_ * -1.0f : heading_;
  Vec3 topCentre = at;
  float topUp = topHeight;
  if (top) topFrame(at, &topCentre, &topUp);
  const Vec3 wantEye = top ? topCentre + Vec3{0, topUp, 0} : at - view * distance + Vec3{0, height, 0};
  const Vec3 wantLook = at + view * lookAhead + Vec3{0, lookHeight, 0};
  if (snap) {
    eye_.snap(wantEye);
    look_.snap(wantLook);
  } else {
    float follow = top ? topSmoothTime : (backing_ != wasBacking || swinging_) ? swingSmoothTime : smoothTime;
    swinging_ = !top && (backing_ != wasBacking || (swinging_ && (eye_.value - wantEye).length() > 0.5f));
    eye_.step(wantEye, follow, dt);
    look_.step(wantLook, swinging_ ? swingSmoothTime : lookSmoothTime, dt);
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
