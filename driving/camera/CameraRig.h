// The game camera's rig: follows the truck as a chase, top-down or cab view.
// The game camera's rig: follows the truck as a chase, top-down or cab view. The chase view
// swings round to look behind the truck while it backs up; the top-down view climbs high enough
// to show the truck together with what the level wants seen (its goal, a trailer).
#pragma once

#include <string>
#include <vector>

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
  bool lookBackReversing = true;  // backing up, the chase view swings round in front of the truck
  float swingSmoothTime = 0.6f;   // seconds the swing takes

  // Top-down: high above, looking straight down, the level's +z up the screen, over the middle
  // of the truck and the objects in `topShows` (paths from the scene's root, or names found
  // anywhere in it; those a scene lacks are left out), high enough
  // for all of them with `topMargin` metres round them, and never below topHeight.
  float topHeight = 26;
  float topSmoothTime = 0.25f;
  std::vector<std::string> topShows;
  float topMargin = 6;
  float topMaxHeight = 160;
  float topClearBottom = 0;       // share of the screen's height at its bottom that the controls cover
  float topClearTop = 0;          // and at its top (the clock and the task)

  // Cab: at the driver's eye height and side, in the target's own frame, just ahead of the
  // windscreen so nothing of the cab stands in front of the eye, looking ahead and a little down.
  Vec3 cabEye{-0.5f, 0.95f, 3.3f};
  float cabPitch = 6;  // degrees down

  void describe(Fields& f) override;
  void start() override;
  void lateFrame() override;
  bool lookingBack() const { return backing_; }

  // The next view, placed at once on the next late step.
  void nextMode();

 private:
  void place(float dt, bool snap);
  bool reversing();
  // Where the top-down view stands over the ground, and how high.
  void topFrame(Vec3 at, Vec3* centre, float* height) const;
  Spring3 eye_, look_;
  Vec3 heading_{0, 0, 1};
  Vec3 lastAt_;
  bool placed_ = false;
  bool backing_ = false;
  bool swinging_ = false;  // on its way round to or from looking back
  std::vector<SceneObject*> shows_;
};

}  // namespace zb
