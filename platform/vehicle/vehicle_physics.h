// The truck's physics on Bullet: engine, clutch, gearbox, wheels on suspension, tyres on the
// ground's surface, and traction control, anti-lock braking and stability control. It sits on
// the truck's body object (with the Rigidbody, its colliders and the Drivetrain), polls the
// active vehicle controller once per frame and drives the body in the fixed physics steps.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/runtime/component.h"
#include "platform/vehicle/axle.h"
#include "platform/vehicle/gearbox.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/surface_lookup.h"
#include "platform/vehicle/wheel_set.h"

class btRigidBody;

namespace zb {

class Rigidbody;
class Trailer;

class VehiclePhysics : public Component {
  ZB_COMPONENT(VehiclePhysics)
 public:
  ~VehiclePhysics() override;

  // Settings.
  // Path of the object whose VehicleController drives the truck (the touch controller). Empty,
  // or naming no such object: the first controller on the truck's own object or below it, or
  // failing that a new one.
  std::string controller;
  std::vector<Axle> axles;
  Vec3 hitch{0, 0.85f, -1.9f};   // m, body object frame: where a trailer's kingpin couples
  bool tractionControl = true;
  float tcsThreshold = 0.2f;      // driven-wheel spin (slip ratio) that cuts the throttle
  bool antiLockBraking = true;
  float absThreshold = 0.2f;      // lock (negative slip ratio) that releases a wheel's brake
  float absMinSpeed = 2;          // m/s; slower, wheels may lock
  bool stabilityControl = true;
  float espThreshold = 0.15f;     // rad/s of yaw rate off the steering's
  float espMinSpeed = 5;          // m/s
  float espBrakeTorque = 3000;    // N m on the wheel that turns the truck back
  float espMaxLateralAcceleration = 9;  // m/s^2 the expected yaw rate is capped at
  float holdSpeed = 0.3f;         // m/s: slower and without throttle, the wheels hold the truck
  float airDrag = 3;              // N per (m/s)^2
  float tyreForceHeight = 0.5f;   // 0 ground .. 1 centre of mass: where tyre forces act
  float kerbClimbHeight = 0.5f;   // share of the wheel radius a tyre rolls up; higher is a wall
  // How the truck doses a pedal held down: the applied throttle rises to the pedal over
  // throttleRiseTime and the brake over brakeRiseTime; both drop at once when let go.
  float throttleRiseTime = 1;     // s
  float brakeRiseTime = 0.3f;     // s
  // Road-speed governors: the throttle fades out over the last governorBand below each (0: none).
  float maxSpeed = 0;             // m/s forwards
  float maxReverseSpeed = 0;      // m/s backwards
  float governorBand = 1.5f;      // m/s
  float creepClutch = 0.3f;       // 0..1 the automatic clutch closes to at once when gas is given in gear

  void describe(Fields& f) override;
  void start() override;
  void frame() override;
  void physicsStep() override;
  void disabled() override;

  // State.
  VehicleController* activeController() const { return controller_; }
  Drivetrain* drivetrain() const { return drivetrain_; }
  const VehicleInputs& polledInputs() const { return polled_; }
  const std::vector<WheelState>& wheels() const { return wheels_.wheels(); }
  bool holding() const { return hold_; }
  float appliedThrottle() const { return appliedThrottle_; }
  float appliedBrake() const { return appliedBrake_; }
  float appliedSteering() const { return appliedSteering_; }
  // Kinetic energy of the body, the wheels' spin and the engine above idle speed, J (the idle
  // governor keeps the engine turning on fuel of its own, whatever the pedals do).
  float kineticEnergy();
  bool clutchLocked() const { return line_.locked; }
  Trailer* trailer() const { return trailer_; }
  Vec3 hitchWorld() const;
  // Null until the scene's Bullet world holds the body.
  btRigidBody* body();
  // This truck records its inputs per physics step for a replay, or plays a recorded run back
  // (see DriveReplay); the first truck of a scene does one or the other.
  bool recording() const { return recording_; }
  bool replaying() const { return replaying_; }

 private:
  friend class Trailer;
  void setUpController();
  SceneObject* resolve(const std::string& path) const;
  bool beginShift(int target);
  void takeReplayStep();
  void runGearbox(float velo, float throttleIn, float brakeIn, float dt);
  float clutchFor(float clutchIn, float throttle, float dt);
  void runAssists(float throttle, float brake, float steer, float velo, float dt, float* throttleOut);
  float governed(float throttle, float velo) const;
  void sanitizeSettings();

  Rigidbody* rb_ = nullptr;
  btRigidBody* body_ = nullptr;
  Drivetrain* drivetrain_ = nullptr;
  VehicleController* controller_ = nullptr;
  Trailer* trailer_ = nullptr;
  VehicleInputs polled_;
  WheelSet wheels_;
  SurfaceLookup surfaces_;  // what the ground the wheels meet is made of
  Driveline line_;
  float shiftTimer_ = 0;
  int shiftTarget_ = 0;
  float sinceShift_ = 10;
  GearboxSettings gearbox_;  // the gearbox as the drivetrain has it, refreshed where it is read
  float clutch_ = 0;
  float tcsCut_ = 0;
  float sinceAbs_ = 10, sinceEsp_ = 10;
  bool hold_ = false;
  bool swapped_ = false;
  float shapedThrottle_ = 0, shapedBrake_ = 0;
  float appliedThrottle_ = 0, appliedBrake_ = 0, appliedSteering_ = 0;
  bool warnedNonFinite_ = false;
  bool recording_ = false, replaying_ = false;
  int shiftBegun_ = -1;  // the gear change the last poll began, for the recording
};

}  // namespace zb
