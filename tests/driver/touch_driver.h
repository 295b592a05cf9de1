// A driver of our own for the shipped levels: each frame it looks at the road (the truck's pose,
// its speedometer, the barrier poles) and at where the on-screen controls are drawn, and answers
// with touches only: a held finger on the gas or brake pedal, and a finger circling the steering
// wheel. It follows a course of legs, forwards or backing, with pure pursuit on the rear axle.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input.h"

namespace zb {
class Drivetrain;
class OverlayText;
class Runtime;
class Scene;
class SceneObject;
class VehiclePhysics;
class kontrolmobile;
}  // namespace zb

namespace zb::driver {

// A point on the ground, seen from above: world x and z.
struct Spot {
  float x = 0, z = 0;
};

// A barrier the driver waits for: it holds at `stopAt` (a waypoint index of the leg) until the
// pole has risen and goes only within `goWindow` seconds of seeing it fully up.
struct GateWait {
  std::string pole;    // path of the pole object in the scene
  int stopAt = 0;      // waypoint index of the leg where the driver stands and waits
  float goWindow = 1;  // seconds after the pole is up in which the driver still sets off
};

// One stretch driven in one direction. The driver stops at its end before the next leg (the
// last leg ends inside the goal, where the win comes first).
struct Leg {
  bool reverse = false;
  float speed = 4;              // m/s cruise
  float endSpeed = 0;           // m/s wanted at the end (0: stop there)
  float lookahead = 4;          // m from the rear axle to the point it steers at
  std::vector<Spot> points;     // the path; the first leg starts where the truck stands
  std::vector<GateWait> gates;
};

struct Course {
  std::vector<Leg> legs;
};

// What the driver did, for reports and for replaying in a window.
struct DriveLog {
  uint64_t startFrame = 0;  // the runtime's frame count when the driver took over
  long frames = 0;
  int legsDone = 0;
  float gateWaitSeconds = 0;
  std::vector<std::pair<uint64_t, InputEvent>> events;  // frame numbers as the runtime counts them
};

// The touches of a level run, as an input script (--input FILE) whose frame 1 is the first frame
// the driver drove.
std::string inputScriptText(const DriveLog& log);

class TouchDriver {
 public:
  TouchDriver(Runtime& rt, Course course);
  // The touches for the coming frame, from what the last frame left on the screen and the road.
  std::vector<InputEvent> nextEvents();
  const DriveLog& log() const { return log_; }
  bool finished() const { return leg_ >= course_.legs.size(); }

  // Finger ids: apart from each other and below the desktop keys' fingers.
  static constexpr int kWheelFinger = 1;
  static constexpr int kGasFinger = 2;
  static constexpr int kBrakeFinger = 3;

 private:
  enum class Phase { Settle, Drive, Stop };
  struct Pose {
    Vec2 rear;     // rear axle, (x, z)
    Vec2 ahead;    // unit heading, (x, z)
    float speed;   // m/s along the heading, negative backing
  };
  // The parts of the scene the driver reads each frame, found again only after the scene changed.
  struct Parts {
    const Scene* scene = nullptr;
    unsigned long structure = 0;
    SceneObject* body = nullptr;
    VehiclePhysics* truck = nullptr;
    Drivetrain* drive = nullptr;
    OverlayText* wheelText = nullptr;
    kontrolmobile* wheel = nullptr;
  };
  const Parts& parts() const;

 public:
  struct PathGeometry {
    std::vector<float> cumulative;  // length from the start to each point
    float total = 0;
  };

 private:
  const PathGeometry& geometryOf(const std::vector<Spot>& pts);
  bool readPose(Pose* p) const;
  float pursuitSteer(const Leg& leg, const Pose& p, float* remaining);
  float targetSpeed(const Leg& leg, float remaining, float* holdDistance);
  bool gateLetsGo(const GateWait& g);
  void setPedals(bool gas, bool brake, std::vector<InputEvent>& out);
  void turnWheelTo(float angle, std::vector<InputEvent>& out);
  float wheelAngleShown() const;
  Vec2 padCentre(const char* path) const;
  void nextLeg();

  Runtime& rt_;
  Course course_;
  mutable Parts parts_;
  const std::vector<Spot>* geometryFor_ = nullptr;
  PathGeometry geometry_;
  size_t leg_ = 0;
  size_t segment_ = 0;  // the path segment the truck was last nearest to
  Phase phase_ = Phase::Settle;
  int settleFrames_ = 0;
  bool gasHeld_ = false, brakeHeld_ = false;
  Vec2 gasAt_, brakeAt_;
  // The wheel finger: its direction round the wheel's centre, degrees clockwise from up.
  bool wheelHeld_ = false;
  float fingerDeg_ = 0;
  float wheelPredicted_ = 0;  // the angle the last move should have left
  float lastCommandDelta_ = 0;
  // Gates: per pole, when it was last seen fully up (game seconds), or -1.
  std::vector<std::pair<std::string, double>> upSince_;
  std::vector<std::string> committed_;  // gates the driver has set off through
  DriveLog log_;
};

}  // namespace zb::driver
