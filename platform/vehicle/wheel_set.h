// The wheels of one body (a truck or a trailer): the ground under each tyre found through the
// wheel collision tester, springs, dampers and anti-roll bars, a kerb too high to climb met as a
// wall, and tyre, brake and clutch forces solved together as velocity limits each fixed step,
// so a standing truck stands still instead of jittering. It works on plain body state; the
// caller moves that to and from the physics world.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/vehicle/axle.h"
#include "platform/vehicle/body_state.h"
#include "platform/vehicle/ground_surface.h"

namespace zb {

class SceneObject;
class WheelCollisionTester;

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
  bool againstKerb = false;  // the tyre is pressed against a step too high to climb
  float absScale = 1;        // 0 while the anti-lock braking releases this wheel's brake
  float extraBrake = 0;      // N m added by the stability control
  SurfaceFriction surface;   // of the ground under the tyre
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
  bool locked = false;       // out: the clutch did not slip in this step
};

// How the body carries its wheels.
struct WheelSetOptions {
  float airDrag = 0;         // N per (m/s)^2
  float forceHeight = 0.5f;  // 0 ground .. 1 centre of mass: where tyre forces act
  float climbHeight = 0.5f;  // share of the wheel radius a tyre rolls up; a higher step is a wall
};

class WheelSet {
 public:
  // Builds the wheels from the axles; keeps spin state when the count stays.
  void build(const std::vector<Axle>& axles);
  // Steps the wheels of `body` against `world`. `push` and `twist` are forces (N) and torques
  // (N m) other joints will add in this step (trailer hitch), so the tyres hold against them too.
  // `drive` is null for a body without an engine.
  void step(BodyState& body, WheelCollisionTester& world, const std::vector<Axle>& axles, const WheelCommands& cmd,
            Driveline* drive, float dt, Vec3 push, Vec3 twist, const WheelSetOptions& options);
  // Moves the wheel objects: suspension, steering and spin.
  void placeVisuals(const std::vector<Axle>& axles, SceneObject& body) const;

  std::vector<WheelState>& wheels() { return wheels_; }
  const std::vector<WheelState>& wheels() const { return wheels_; }
  // Mean of omega x radius over the powered wheels (m/s), 0 without any.
  float poweredTyreSpeed(const std::vector<Axle>& axles) const;
  float poweredRadius(const std::vector<Axle>& axles) const;
  // Rotational energy of the wheels' spin, J.
  float spinEnergy() const;

 private:
  // Per-wheel working values of one step.
  struct Work {
    Vec3 point, normal{0, 1, 0}, rel, relContact;
    Vec3 f{0, 0, 1}, s{1, 0, 0}, groundVel;
    float kf = 0, ks = 0, limX = 0, limY = 0, softY = 0;
    float px = 0, py = 0, lb = 0, lbMax = 0;
    float inertia = 1;    // what the wheel's own spin answers to an angular impulse
    float kRoll = 0;      // kf with the wheel's spin answering too: set as a solve begins
    bool geared = false;  // a driven wheel tied to the engine through a closed clutch
    bool wall = false;    // pressed against a step too high to climb
    Vec3 wallNormal, wallRel;
    float wallDepth = 0, wallK = 0, wallImpulse = 0;
  };

  void findGround(BodyState& body, WheelCollisionTester& world, const std::vector<Axle>& axles,
                  const WheelCommands& cmd, const WheelSetOptions& options, float dt);
  void prepareTyres(const BodyState& body, const std::vector<Axle>& axles, const WheelCommands& cmd,
                    const WheelSetOptions& options, float dt);
  void findDriven(const std::vector<Axle>& axles);
  float drivenInertia() const;
  float drivenSpeed() const;
  void passThroughClutch(Driveline& drive, float p);
  bool engageClutch(Driveline* drive, float dt);
  void solve(BodyState& body, float dt);
  void spin(size_t i, float impulse);
  void solveTyre(BodyState& body, size_t i);
  void solveWall(BodyState& body, size_t i, float dt);
  void report(const BodyState& body, Driveline* drive);

  std::vector<WheelState> wheels_;
  std::vector<Work> work_, workBefore_;
  std::vector<float> spinBefore_, springForce_;
  mutable std::vector<float> drivenOmegas_;
  std::vector<size_t> powered_;
  float share_ = 0;
};

}  // namespace zb
