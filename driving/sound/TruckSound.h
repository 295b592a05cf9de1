// The truck's sound and feel: engine note, tyre skid, crash thump and the rumbles.
// The truck's sound: the engine note that follows rpm and throttle, the tyre skid when the driven
// wheels spin or lock, the anti-lock brakes chatter or the truck slides sideways, and a crash
// thump on every hard contact. The player's switches decide what is heard (the engine note has one
// of its own) and whether a crash or coupling the trailer rumbles. Sits on the truck body next to
// the drivetrain.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/vehicle/vehicle_controller.h"

namespace zb {

class Rigidbody;

class TruckSound : public VehicleInstrument {
  ZB_COMPONENT(TruckSound)
 public:
  // Engine.
  int cylinders = 6;
  float engineVolume = 0.45f;  // level at full throttle
  float idleLevel = 0.45f;     // share of it with the throttle shut
  // Tyres: speeds in m/s where the skid starts and where it is at its loudest.
  float skidVolume = 0.4f;
  float slipThreshold = 1.0f;  // driven tyres against the road
  float slipFull = 4.0f;
  float slideThreshold = 1.0f;  // sideways
  float slideFull = 4.0f;
  // Crashes: impulses in N s (the loaded truck into a wall at full throttle reports about 40000).
  float crashVolume = 0.9f;
  float crashMinImpulse = 1000;
  float crashFullImpulse = 40000;
  // Settling on the ground is no crash; only a hard landing on it thumps.
  std::vector<std::string> groundNames{"Plane", "Ground"};
  float groundMinImpulse = 15000;
  // Rumbles: a crash from crashRumble (the lightest thump) to full, coupling a light tap.
  float crashRumble = 0.5f;
  int crashRumbleMs = 250;
  float coupleRumble = 0.3f;
  int coupleRumbleMs = 70;

  void describe(Fields& f) override;
  void start() override;
  void frame() override;
  void contactBegin(const Contact& c) override;
  void disabled() override;

  // What the last frame heard, 0..1 (smoothed).
  float load() const { return load_; }
  float skid() const { return skid_; }

 private:
  bool ensureAudio();
  VehicleController* controller() const;
  void silence();

  Audio* audio_ = nullptr;
  VoiceId engine_ = 0, tyres_ = 0;
  VoiceParams engineSound_, tyreSound_;  // as last set
  std::shared_ptr<const Sound> crash_;
  Drivetrain* drivetrain_ = nullptr;
  Rigidbody* body_ = nullptr;
  bool warned_ = false;
  bool coupled_ = false;
  float load_ = 0, skid_ = 0;
  double lastCrashTime_ = -1;
  float lastCrashVolume_ = 0;
  uint32_t rng_ = 0x6d2b79f5u;
};

}  // namespace zb
