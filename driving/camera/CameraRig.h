// The game camera's rig: follows the truck as a chase, top-down or cab view.
#pragma once

#include "driving/camera/camera_math.h"
#include "platform/runtime/component.h"

namespace zb {

class CameraRig : public Component {
  ZB_COMPONENT(CameraRig)
 public:
  enum class Mode { chase, topdown, cab };
  static constexpr int kModeCount = 3;

  SceneObject* target = nullptr;  // the truck's body
  Mode mode = Mode::chase;

  // Chase: behind and above the truck, looking at it.
  float distance = 9;             // metres behind the target, along its heading
  float height = 4;               // metres above the target
  float lookHeight = 1.2f;        // the point looked at, above the target's origin
  float lookAhead = 4;            // and ahead of it, so the road in front shows
  float smoothTime = 0.3f;        // seconds the camera takes to catch up
  float lookSmoothTime = 0.08f;   // seconds the look point takes: steadies the physics steps
  float groundHeight = 0;         // the ground's top; the camera keeps above it
  float groundClearance = 0.6f;   // metres

  // Top-down: high above, looking straight down, the level's +z up the screen.
  float topHeight = 26;
  float topSmoothTime = 0.25f;

  // Cab: at the driver's eye, in the target's own frame, looking ahead and a little down.
  Vec3 cabEye{-0.5f, 0.95f, 2.4f};
  float cabPitch = 6;  // degrees down

  void describe(Fields& f) override;
  void lateFrame() override;

  // The next view, placed at once on the next late step.
  void nextMode();

 private:
  void place(float dt, bool snap);
  Spring3 eye_, look_;
  Vec3 heading_{0, 0, 1};
  bool placed_ = false;
};

}  // namespace zb
