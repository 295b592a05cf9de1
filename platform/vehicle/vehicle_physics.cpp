#include "platform/vehicle/vehicle_physics.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/core/log.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/scene.h"
#include "platform/vehicle/bullet_wheel_collision.h"
#include "platform/vehicle/drive_replay.h"
#include "platform/vehicle/powertrain.h"
#include "platform/vehicle/trailer.h"

namespace zb {

namespace {
constexpr size_t kReplayStepsAtOnce = 50 * 60;
constexpr float kPedal = 0.01f;
constexpr float kAutoShiftPause = 0.6f;  // s after a shift before the automatic box shifts again
constexpr float kClutchCloseTime = 0.25f;  // s for the automatic clutch to close fully
constexpr float kFlagHold = 0.2f;  // s an ABS or ESP light stays on after its last intervention
constexpr float kTcsCutPerStep = 0.3f;       // share of throttle traction control takes per spinning step
constexpr float kTcsRestorePerStep = 0.08f;  // and gives back per step once the wheels grip

// A driver's input as the truck takes it: pedals 0..1, steering -1..1, anything not a number none.
float pedalInput(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
float steerInput(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }
}  // namespace

VehiclePhysics::~VehiclePhysics() {
  if (trailer_) trailer_->tractorGone(this);
  // Only a started truck can hold the replay (and has a runtime to reach it by).
  if (recording_ || replaying_) {
    DriveReplay& r = driveReplay(program());
    if (r.owner == this) r.owner = nullptr;
  }
}

void VehiclePhysics::describe(Fields& f) {
  f.field("controller", controller);
  f.recordList(
      "axles", [this](size_t n) { axles.assign(n, Axle{}); }, [this](size_t i, Fields& g) { axles[i].describe(g); });
  f.field("hitch", hitch);
  f.field("tractionControl", tractionControl);
  f.field("tcsThreshold", tcsThreshold);
  f.field("antiLockBraking", antiLockBraking);
  f.field("absThreshold", absThreshold);
  f.field("absMinSpeed", absMinSpeed);
  f.field("stabilityControl", stabilityControl);
  f.field("espThreshold", espThreshold);
  f.field("espMinSpeed", espMinSpeed);
  f.field("espBrakeTorque", espBrakeTorque);
  f.field("espMaxLateralAcceleration", espMaxLateralAcceleration);
  f.field("holdSpeed", holdSpeed);
  f.field("airDrag", airDrag);
  f.field("tyreForceHeight", tyreForceHeight);
  f.field("kerbClimbHeight", kerbClimbHeight);
  f.field("throttleRiseTime", throttleRiseTime);
  f.field("brakeRiseTime", brakeRiseTime);
  f.field("maxSpeed", maxSpeed);
  f.field("maxReverseSpeed", maxReverseSpeed);
  f.field("governorBand", governorBand);
  f.field("creepClutch", creepClutch);
}


void VehiclePhysics::sanitizeSettings() {
  const VehiclePhysics d;
  std::string note = drivetrain_ ? sanitizeDrivetrain(*drivetrain_) : "";
  bool own = false;
  own |= boundSetting(tcsThreshold, 0.01f, 10, d.tcsThreshold);
  own |= boundSetting(absThreshold, 0.01f, 10, d.absThreshold);
  own |= boundSetting(absMinSpeed, 0, 100, d.absMinSpeed);
  own |= boundSetting(espThreshold, 0, 10, d.espThreshold);
  own |= boundSetting(espMinSpeed, 0, 100, d.espMinSpeed);
  own |= boundSetting(espBrakeTorque, 0, 1e5f, d.espBrakeTorque);
  own |= boundSetting(espMaxLateralAcceleration, 0.1f, 100, d.espMaxLateralAcceleration);
  own |= boundSetting(holdSpeed, 0, 5, d.holdSpeed);
  own |= boundSetting(airDrag, 0, 1000, d.airDrag);
  own |= boundSetting(tyreForceHeight, 0, 1, d.tyreForceHeight);
  own |= boundSetting(kerbClimbHeight, 0.05f, 1, d.kerbClimbHeight);
  own |= boundSetting(throttleRiseTime, 0, 10, d.throttleRiseTime);
  own |= boundSetting(brakeRiseTime, 0, 10, d.brakeRiseTime);
  own |= boundSetting(maxSpeed, 0, 200, d.maxSpeed);
  own |= boundSetting(maxReverseSpeed, 0, 200, d.maxReverseSpeed);
  own |= boundSetting(governorBand, 0.1f, 50, d.governorBand);
  own |= boundSetting(creepClutch, 0, 1, d.creepClutch);
  for (Axle& a : axles) own |= a.sanitize();
  if (own) note += std::string(note.empty() ? "" : ", ") + "vehicle settings";
  if (!note.empty()) rt().log("vehicle: " + object().path() + ": out-of-range values replaced (" + note + ")");
}

SceneObject* VehiclePhysics::resolve(const std::string& path) const {
  // As scene files resolve references: from the truck's own include outwards, then the root.
  for (const SceneObject* o = &object(); o; o = o->parent())
    if (SceneObject* hit = o->find(path)) return hit;
  return nullptr;
}

void VehiclePhysics::setUpController() {
  VehicleController* chosen = nullptr;
  if (!controller.empty())
    if (SceneObject* o = resolve(controller)) chosen = o->get<VehicleController>();
  if (!chosen) chosen = object().getInChildren<VehicleController>();
  if (!chosen) {
    std::unique_ptr<Component> made;
    Registry* reg = program().registry;
    if (reg && reg->has("MobileCarController")) made = reg->make("MobileCarController");
    if (made && dynamic_cast<VehicleController*>(made.get()))
      chosen = static_cast<VehicleController*>(object().addComponent(std::move(made)));
    else
      chosen = object().add<VehicleController>();
  }
  std::vector<VehicleController*> others;
  object().getAllInChildren(others);
  for (VehicleController* c : others)
    if (c != chosen) c->setEnabled(false);
  chosen->setEnabled(true);
  chosen->drivetrain = drivetrain_;
  controller_ = chosen;
  std::vector<VehicleInstrument*> instruments;
  object().getAllInChildren(instruments);
  for (VehicleInstrument* i : instruments) i->carController = chosen;
}

void VehiclePhysics::start() {
  rb_ = object().get<Rigidbody>();
  drivetrain_ = object().get<Drivetrain>();
  if (!drivetrain_) drivetrain_ = object().add<Drivetrain>();
  if (!rb_) rt().log("vehicle: " + object().path() + " has no Rigidbody; it will not drive");
  sanitizeSettings();
  setUpController();
  wheels_.build(axles);
  line_ = Driveline{};
  line_.engineOmega = drivetrain_->minRPM / kRadPerSecToRPM;
  drivetrain_->rpm = drivetrain_->minRPM;
  drivetrain_->changingGear = false;
  wheels_.placeVisuals(axles, object());

  DriveReplay& r = driveReplay(program());
  if (!r.owner) {
    r.owner = this;
    const std::string& scene = rt().sceneName();
    // A replay of this scene plays its recorded steps back instead of asking the controller.
    if (sceneReplay(program()).playing && r.scene == scene) {
      replaying_ = true;
      r.played = 0;
    } else {
      recording_ = true;
      r.scene = scene;
      r.steps.clear();
      r.steps.reserve(kReplayStepsAtOnce);  // the first minute records without growing
      r.limit = DriveReplay::kMaxSteps;
    }
  }
}

void VehiclePhysics::disabled() {
  if (trailer_) trailer_->uncouple();
}

btRigidBody* VehiclePhysics::body() {
  if (!rb_) rb_ = object().get<Rigidbody>();
  if (!body_ && rb_) body_ = bulletBody(*rb_);
  return body_;
}

Vec3 VehiclePhysics::hitchWorld() const { return object().worldMatrix().transformPoint(hitch); }

void VehiclePhysics::frame() {
  if (!controller_ || !drivetrain_ || replaying_) return;
  VehicleInputs in;
  in.targetGear = drivetrain_->gear;
  // A controller whose object is hidden takes no touches: it leaves the pedals up.
  if (controller_->active()) {
    try {
      controller_->GetInput(in.throttleInput, in.brakeInput, in.steerInput, in.handbrakeInput, in.clutchInput,
                            in.startEngineInput, in.targetGear);
    } catch (...) {
      in = VehicleInputs{};
      in.targetGear = drivetrain_->gear;
    }
  }
  polled_ = in;
  if (!drivetrain_->changingGear && in.targetGear != drivetrain_->gear) {
    gearboxOf(*drivetrain_, gearbox_);
    if (acceptsGearTarget(gearbox_, in.targetGear, drivetrain_->autoClutch, drivetrain_->clutchPosition) &&
        beginShift(in.targetGear))
      shiftBegun_ = in.targetGear;
  }
}

bool VehiclePhysics::beginShift(int target) {
  Drivetrain& d = *drivetrain_;
  if (!d.shiftTo(target)) return false;
  if (d.shiftTime <= 0) {
    d.gear = target;
    d.changingGear = false;
    d.clearRequest();
    sinceShift_ = 0;
    return true;
  }
  d.changingGear = true;
  shiftTarget_ = target;
  shiftTimer_ = d.shiftTime;
  return true;
}

void VehiclePhysics::takeReplayStep() {
  DriveReplay& r = driveReplay(program());
  if (replaying_) {
    // Past the end the driver has let go of everything.
    polled_ = VehicleInputs{};
    polled_.targetGear = drivetrain_->gear;
    if (r.playedOut()) return;
    const DriveStep& s = r.steps[r.played++];
    polled_.throttleInput = s.throttle;
    polled_.brakeInput = s.brake;
    polled_.steerInput = s.steer;
    polled_.handbrakeInput = s.handbrake;
    polled_.clutchInput = s.clutch;
    // The change began between the two steps, as the driver's poll began it.
    if (s.shift >= 0 && beginShift(s.shift)) polled_.targetGear = s.shift;
    return;
  }
  if (!recording_) return;
  if (r.steps.size() < r.limit) {
    const VehicleInputs& in = polled_;
    DriveStep s;
    s.throttle = pedalInput(in.throttleInput);
    s.brake = pedalInput(in.brakeInput);
    s.steer = steerInput(in.steerInput);
    s.handbrake = pedalInput(in.handbrakeInput);
    s.clutch = pedalInput(in.clutchInput);
    s.shift = shiftBegun_;
    r.steps.push_back(s);
  }
  shiftBegun_ = -1;
}

void VehiclePhysics::runGearbox(float velo, float throttleIn, float brakeIn, float dt) {
  Drivetrain& d = *drivetrain_;
  if (d.changingGear) {
    shiftTimer_ -= dt;
    if (shiftTimer_ <= 0) {
      d.gear = shiftTarget_;
      d.changingGear = false;
      d.clearRequest();
      sinceShift_ = 0;
      // The automatic clutch closes on an engine already turning at the new gear's speed, so
      // a shift under way does not jolt the truck or spin its wheels. An engine too fast for
      // the new gear has shed its speed while the clutch was open; one too slow is never sped
      // up here (that would make energy), the clutch brings it up.
      float matched = std::fabs(d.overallRatio(d.gear) * wheels_.poweredTyreSpeed(axles) / wheels_.poweredRadius(axles));
      if ((d.autoClutch || !d.hasClutch) && d.overallRatio(d.gear) != 0 && matched * kRadPerSecToRPM > d.minRPM &&
          matched * kRadPerSecToRPM < d.maxRPM) {
        line_.engineOmega = std::min(line_.engineOmega, matched);
        clutch_ = autoClutchTarget(clutchOf(d), d.minRPM, matched * kRadPerSecToRPM, matched * kRadPerSecToRPM);
      }
    }
    return;
  }
  sinceShift_ += dt;
  gearboxOf(d, gearbox_);
  const GearboxSettings& box = gearbox_;
  int reverse = autoReverseGear(box, d.gear, velo, throttleIn, brakeIn);
  if (reverse >= 0) {
    beginShift(reverse);
    return;
  }
  if (!d.automatic || sinceShift_ < kAutoShiftPause) return;
  float roadRpm = std::fabs(velo) / wheels_.poweredRadius(axles) * std::fabs(d.overallRatio(d.gear)) * kRadPerSecToRPM;
  int next = automaticGear(box, d.gear, roadRpm);
  if (next != d.gear) beginShift(next);
}

float VehiclePhysics::clutchFor(float clutchIn, float throttle, float dt) {
  Drivetrain& d = *drivetrain_;
  float pedal = 1 - clutchIn;
  if (!d.autoClutch && d.hasClutch) return clutch_ = pedal;
  float gearboxRpm = 0, mean = 0;
  int n = 0;
  for (const WheelState& w : wheels_.wheels())
    if (axles[static_cast<size_t>(w.axle)].powered) {
      mean += w.omega;
      ++n;
    }
  if (n) gearboxRpm = d.overallRatio(d.gear) * (mean / static_cast<float>(n)) * kRadPerSecToRPM;
  float target = 0;
  if (!d.changingGear && d.overallRatio(d.gear) != 0)
    target = autoClutchTarget(clutchOf(d), d.minRPM, line_.engineOmega * kRadPerSecToRPM, gearboxRpm);
  // Gas in gear: the clutch bites at once and closes with the pedal, so a light touch creeps the
  // truck and a firm one pulls, instead of waiting for the engine to rev. It slips as much as
  // keeps the engine from being dragged far below idle, where the idle governor gives its torque.
  if (!d.changingGear && d.overallRatio(d.gear) != 0 && throttle > kPedal) {
    float rpm = line_.engineOmega * kRadPerSecToRPM;
    float guard = std::clamp((rpm - 0.5f * d.minRPM) / (0.35f * d.minRPM), 0.0f, 1.0f);
    target = std::max(target, (creepClutch + (1 - creepClutch) * throttle) * guard);
  }
  // A pressed pedal still opens the automatic clutch.
  target = std::min(target, pedal);
  clutch_ = target < clutch_ ? target : std::min(target, clutch_ + dt / kClutchCloseTime);
  return clutch_;
}

void VehiclePhysics::runAssists(float throttle, float brake, float steer, float velo, float dt, float* throttleOut) {
  Drivetrain& d = *drivetrain_;
  std::vector<WheelState>& ws = wheels_.wheels();
  float ratio = d.overallRatio(d.gear);

  // Traction control: driven wheels spinning faster than the ground cut the throttle.
  float spin = 0;
  for (const WheelState& w : ws)
    if (w.grounded && axles[static_cast<size_t>(w.axle)].powered) spin = std::max(spin, w.slipRatio * (ratio < 0 ? -1.0f : 1.0f));
  if (tractionControl && throttle > kPedal && ratio != 0 && spin > tcsThreshold)
    tcsCut_ = std::min(1.0f, tcsCut_ + kTcsCutPerStep);
  else
    tcsCut_ = std::max(0.0f, tcsCut_ - kTcsRestorePerStep);
  if (!tractionControl) tcsCut_ = 0;
  *throttleOut = throttle * (1 - tcsCut_);

  // Anti-lock braking: a wheel turning much slower than the ground under it gets its brake
  // released for this step.
  bool abs = false;
  for (WheelState& w : ws) {
    w.absScale = 1;
    float lock = w.slipRatio * (w.longSpeed < 0 ? -1.0f : 1.0f);
    if (antiLockBraking && !hold_ && brake > kPedal && w.grounded && std::fabs(w.longSpeed) > absMinSpeed &&
        lock < -absThreshold) {
      w.absScale = 0;
      abs = true;
    }
  }
  sinceAbs_ = abs ? 0 : sinceAbs_ + dt;

  // Stability control: yaw rate against what the steering asks; brake one wheel to turn back.
  for (WheelState& w : ws) w.extraBrake = 0;
  bool esp = false;
  float front = 0, rear = 0, steerMax = 0;
  int nf = 0, nr = 0;
  for (const Axle& a : axles) {
    if (a.landingGear) continue;
    if (a.maxSteeringAngle != 0) {
      front += a.position;
      steerMax = std::max(steerMax, std::fabs(a.maxSteeringAngle));
      ++nf;
    } else {
      rear += a.position;
      ++nr;
    }
  }
  float wheelbase = nf && nr ? front / static_cast<float>(nf) - rear / static_cast<float>(nr) : 0;
  btRigidBody* b = body();
  if (stabilityControl && b && wheelbase > 0.1f && velo > espMinSpeed) {
    btVector3 up = b->getWorldTransform().getBasis().getColumn(1);
    float yaw = b->getAngularVelocity().dot(up);
    float cap = espMaxLateralAcceleration / velo;
    float expected = std::clamp(velo * std::tan(steer * steerMax * kDegToRad) / wheelbase, -cap, cap);
    float err = yaw - expected;
    if (std::fabs(err) > espThreshold + 0.2f * std::fabs(expected)) {
      bool oversteer = yaw * expected < 0 || std::fabs(yaw) > std::fabs(expected);
      // Braking a left wheel turns the truck left (negative yaw), a right wheel right.
      int side = err > 0 ? -1 : 1;
      // Oversteer: the frontmost steered wheel on that side; understeer: the rearmost fixed one.
      auto along = [&](size_t i) { return axles[static_cast<size_t>(ws[i].axle)].position; };
      size_t best = ws.size();
      for (size_t i = 0; i < ws.size(); ++i) {
        const Axle& a = axles[static_cast<size_t>(ws[i].axle)];
        if (ws[i].side != side || a.landingGear || !ws[i].grounded) continue;
        if ((a.maxSteeringAngle != 0) != oversteer) continue;
        if (best == ws.size() || (oversteer ? along(i) > along(best) : along(i) < along(best))) best = i;
      }
      if (best < ws.size()) {
        ws[best].extraBrake = espBrakeTorque * std::min(1.0f, std::fabs(err) / 0.5f);
        esp = true;
      }
    }
  }
  sinceEsp_ = esp ? 0 : sinceEsp_ + dt;

  if (controller_) {
    controller_->TCSTriggered = tcsCut_ > 0 && throttle > kPedal;
    controller_->ABSTriggered = sinceAbs_ < kFlagHold;
    controller_->ESPTriggered = sinceEsp_ < kFlagHold;
  }
}

float VehiclePhysics::governed(float throttle, float velo) const {
  const Drivetrain& d = *drivetrain_;
  float limit = d.isReverse(d.gear) ? maxReverseSpeed : maxSpeed;
  if (!(limit > 0)) return throttle;
  // Speed the way the gear drives: backwards counts in a reverse gear.
  float speed = d.isReverse(d.gear) ? -velo : velo;
  return throttle * std::clamp((limit - speed) / governorBand, 0.0f, 1.0f);
}

float VehiclePhysics::kineticEnergy() {
  btRigidBody* b = body();
  float e = wheels_.spinEnergy();
  if (drivetrain_) {
    float idle = drivetrain_->minRPM / kRadPerSecToRPM, ie = std::max(drivetrain_->engineInertia, 0.01f);
    e += std::max(0.0f, 0.5f * ie * (line_.engineOmega * line_.engineOmega - idle * idle));
  }
  if (b && rb_) e += bodyStateOf(*b, bulletCenterOfMass(*rb_)).kineticEnergy();
  return e;
}

void VehiclePhysics::physicsStep() {
  if (!drivetrain_) return;
  Drivetrain& d = *drivetrain_;
  btRigidBody* b = body();
  btDiscreteDynamicsWorld* world = object().scene() ? bulletWorld(*object().scene()) : nullptr;
  if (!b || !world) return;
  takeReplayStep();
  float dt = rt().fixedDeltaTime();
  const VehicleInputs& in = polled_;
  float throttleIn = pedalInput(in.throttleInput);
  float brakeIn = pedalInput(in.brakeInput);
  float steer = steerInput(in.steerInput);
  float handbrake = pedalInput(in.handbrakeInput);
  float clutchIn = pedalInput(in.clutchInput);

  const btVector3 ahead = b->getWorldTransform().getBasis().getColumn(2);
  float velo = b->getLinearVelocity().dot(ahead);

  runGearbox(velo, throttleIn, brakeIn, dt);
  // While reversing with auto-reverse the pedals swap: brake drives backwards, throttle brakes.
  bool swapped = d.automatic && d.autoReverse && d.isReverse(d.gear);
  if (swapped != swapped_) {
    // The pedal that drives now starts from nothing, however long it was held to brake.
    shapedThrottle_ = shapedBrake_ = 0;
    swapped_ = swapped;
  }
  float throttlePedal = swapped ? brakeIn : throttleIn;
  float brakePedal = swapped ? throttleIn : brakeIn;
  // A finger is on or off: the truck doses what it applies, rising gently and letting go at once.
  auto shape = [dt](float pedalNow, float shaped, float rise) {
    if (pedalNow <= shaped || rise <= 0) return pedalNow;
    return std::min(pedalNow, shaped + dt / rise);
  };
  shapedThrottle_ = shape(throttlePedal, shapedThrottle_, throttleRiseTime);
  shapedBrake_ = shape(brakePedal, shapedBrake_, brakeRiseTime);
  float throttle = governed(shapedThrottle_, velo);
  float brake = shapedBrake_;
  hold_ = std::fabs(velo) < holdSpeed && throttlePedal <= kPedal;

  float appliedThrottle = throttle;
  runAssists(throttle, brake, steer, velo, dt, &appliedThrottle);

  const EngineSettings engine = engineOf(d);
  float position = clutchFor(clutchIn, throttle, dt);
  float ratio = d.overallRatio(d.gear);
  float rpm = line_.engineOmega * kRadPerSecToRPM;
  // The box cuts the throttle while a gear change is under way; the limiter cuts fuel before
  // the red line.
  if (d.changingGear) appliedThrottle = 0;
  appliedThrottle = limitedThrottle(engine, line_.engineOmega, appliedThrottle, dt);
  line_.ratio = ratio;
  line_.clutchCapacity = position * std::max(d.clutchMaxTorque, 0.0f);
  line_.engineInertia = d.engineInertia;
  line_.engineTorque = engineTorque(engine, rpm, appliedThrottle);

  WheelCommands cmd;
  cmd.steering = steer;
  cmd.brake = brake;
  cmd.handbrake = handbrake;
  cmd.hold = hold_;

  btVector3 push(0, 0, 0), twist(0, 0, 0);
  if (trailer_) trailer_->hitchLoadOn(b, &push, &twist);

  if (!b->isActive() && appliedThrottle > kPedal) b->activate(true);
  if (b->isActive()) {
    BodyState state = bodyStateOf(*b, bulletCenterOfMass(*rb_));
    BulletWheelCollision ground(*world, b, &surfaces_);
    WheelSetOptions options;
    options.airDrag = airDrag;
    options.forceHeight = tyreForceHeight;
    options.climbHeight = kerbClimbHeight;
    wheels_.step(state, ground, axles, cmd, &line_, dt, {push.x(), push.y(), push.z()}, {twist.x(), twist.y(), twist.z()},
                 options);
    if (!std::isfinite(state.velocity.length()) || !std::isfinite(state.angularVelocity.length())) {
      // Never hand the world a speed that is not a number; the truck stops instead.
      if (!warnedNonFinite_) rt().log("vehicle: " + object().path() + ": the wheels gave no finite speed; stopped");
      warnedNonFinite_ = true;
      state.velocity = state.angularVelocity = {};
    }
    setBodyVelocities(*b, state);
  } else {
    // Asleep at rest: only the engine turns.
    line_.locked = false;
    line_.engineOmega += line_.engineTorque / std::max(d.engineInertia, 0.01f) * dt;
  }
  // The engine never stalls: a clutch dragged below half idle lets go.
  if (line_.locked && line_.engineOmega * kRadPerSecToRPM < 0.5f * d.minRPM) line_.locked = false;
  line_.engineOmega = std::isfinite(line_.engineOmega) ? std::max(line_.engineOmega, 0.0f) : d.minRPM / kRadPerSecToRPM;

  d.rpm = line_.engineOmega * kRadPerSecToRPM;
  d.velo = b->getLinearVelocity().dot(ahead);
  d.wheelTireVelo = wheels_.poweredTyreSpeed(axles);
  d.clutchPosition = position;

  float braked = 0, released = 0;
  for (const WheelState& w : wheels_.wheels()) {
    braked += 1;
    released += 1 - w.absScale;
  }
  appliedBrake_ = braked > 0 ? brake * (1 - released / braked) : brake;
  appliedThrottle_ = appliedThrottle;
  appliedSteering_ = steer;
  if (controller_) {
    controller_->throttle = appliedThrottle;
    controller_->brake = appliedBrake_;
    controller_->steering = steer;
    controller_->handbrake = handbrake;
    controller_->coupled = trailer_ != nullptr;
  }
  wheels_.placeVisuals(axles, object());
}

}  // namespace zb
