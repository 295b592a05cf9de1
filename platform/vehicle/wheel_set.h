// The wheels of one body (a truck or a trailer) on Bullet: a suspension ray per wheel that skips
// triggers, springs, dampers and anti-roll bars, and tyre, brake and clutch forces solved as
// velocity limits each fixed step, so a standing truck stands still instead of jittering.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/vehicle/axle.h"

class btRigidBody;
class btCollisionWorld;
class btVector3;

namespace zb {

class GroundSurface;

// One wheel as the last step left it.
struct WheelState {
  int axle = 0;
  int side = 1;              // -1 left, +1 right
  Vec3 mount;                // top of the travel, body object frame
  float radius = 0.45f;
  float inertia = 4;         // kg m^2
  float omega = 0;           // rad/s, positive rolling forward
  float spinDeg = 0;         // visual roll angle
  float steerDeg = 0;        // positive to the right
  bool grounded = false;
  float compression = 0;     // m
  float load = 0;            // N pressing the tyre on the ground
  float longSpeed = 0;       // m/s of the ground under the tyre along the wheel (body frame sign)
  float slipRatio = 0;       // (omega r - longSpeed) / max(|longSpeed|, 1)
  float slipAngleDeg = 0;
  bool sliding = false;      // the tyre was at its grip limit
  float absScale = 1;        // 0 while the anti-lock braking releases this wheel's brake
  float extraBrake = 0;      // N m added by the stability control
  const GroundSurface* surface = nullptr;  // null: track
  Vec3 contactPoint;         // world
};

// What the driver and the assists ask of the wheels this step.
struct WheelCommands {
  float steering = 0;   // -1..1, positive right
  float brake = 0;      // 0..1 foot brake
  float handbrake = 0;  // 0..1
  bool hold = false;    // low-speed hold: every wheel held still
  bool legsDown = true; // trailer legs stand (only while uncoupled)
};

// The engine side of the powered wheels for one step.
struct Driveline {
  float ratio = 0;           // engine turns per driven-wheel turn, signed; 0 uncoupled
  float clutchCapacity = 0;  // N m the clutch can carry now
  float engineTorque = 0;    // N m net, for this step
  float engineInertia = 2;   // kg m^2
  float engineOmega = 0;     // rad/s, in and out
  bool locked = false;       // clutch not slipping; in and out
};

class WheelSet {
 public:
  // Builds the wheels from the axles; keeps spin state when the count stays.
  void build(const std::vector<Axle>& axles);
  // Steps the wheels of `body`, whose object-frame centre of mass is `com`. `push` and `twist`
  // are forces (N) and torques (N m) other joints will add in this step (trailer hitch), so the
  // tyres hold against them too. `airDrag` is N per (m/s)^2; `forceHeight` 0..1 lifts the tyre
  // forces from the ground toward the centre of mass, which keeps a tall truck off its side.
  void step(btRigidBody& body, btCollisionWorld& world, const btVector3& com, const std::vector<Axle>& axles,
            const WheelCommands& cmd, Driveline* drive, float dt, const btVector3& push, const btVector3& twist,
            float airDrag, float forceHeight);
  // Moves the wheel objects: suspension, steering and spin.
  void placeVisuals(const std::vector<Axle>& axles, SceneObject& body) const;

  std::vector<WheelState>& wheels() { return wheels_; }
  const std::vector<WheelState>& wheels() const { return wheels_; }
  // Mean of omega x radius over the powered wheels (m/s), 0 without any.
  float poweredTyreSpeed(const std::vector<Axle>& axles) const;
  float poweredRadius(const std::vector<Axle>& axles) const;

 private:
  std::vector<WheelState> wheels_;
};

}  // namespace zb
