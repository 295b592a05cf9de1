#include "driving/sound/TruckSound.h"

#include <algorithm>
#include <cmath>

#include "driving/sound/truck_voices.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/object.h"
#include "platform/runtime/program.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/runtime.h"
#include "platform/vibration/vibration.h"
#include "settings/settings_apply.h"

namespace zb {

namespace {

// The voices are set every frame; if the frames stop (the truck hidden) they fade by themselves.
constexpr float kUntendedFade = 0.25f;

float approach(float value, float target, float dt, float seconds) {
  if (dt <= 0) return value;
  return value + (target - value) * (1.0f - std::exp(-dt / seconds));
}

}  // namespace

void TruckSound::describe(Fields& f) {
  f.field("cylinders", cylinders);
  f.field("engineVolume", engineVolume);
  f.field("idleLevel", idleLevel);
  f.field("skidVolume", skidVolume);
  f.field("slipThreshold", slipThreshold);
  f.field("slipFull", slipFull);
  f.field("slideThreshold", slideThreshold);
  f.field("slideFull", slideFull);
  f.field("crashVolume", crashVolume);
  f.field("crashMinImpulse", crashMinImpulse);
  f.field("crashFullImpulse", crashFullImpulse);
  f.field("groundNames", groundNames);
  f.field("groundMinImpulse", groundMinImpulse);
  f.field("crashRumble", crashRumble);
  f.field("crashRumbleMs", crashRumbleMs);
  f.field("coupleRumble", coupleRumble);
  f.field("coupleRumbleMs", coupleRumbleMs);
}

void TruckSound::start() {
  if (!program().audio) return;  // no sound at all: nothing to look for or complain about
  ensureAudio();
}

bool TruckSound::ensureAudio() {
  Audio* audio = program().audio;
  if (!audio) return false;
  audio_ = audio;
  if (!engine_) engine_ = audio_->addVoice();
  if (!tyres_) tyres_ = audio_->addVoice();
  if (!crash_) crash_ = sound::makeCrashThump(audio_->sampleRate());
  return true;
}

VehicleController* TruckSound::controller() const {
  if (carController) return carController;
  // The vehicle switches off every input source but the one it polls.
  std::vector<VehicleController*> all;
  object().getAllInChildren<VehicleController>(all);
  VehicleController* any = nullptr;
  for (VehicleController* c : all) {
    if (c->enabled()) return c;
    if (!any) any = c;
  }
  return any;
}

void TruckSound::silence() {
  // Only the level goes: a pitch that slid away while fading would sound like a hiccup.
  engineSound_.volume = tyreSound_.volume = 0;
  if (engine_) audio_->setVoice(engine_, engineSound_);
  if (tyres_) audio_->setVoice(tyres_, tyreSound_);
}

void TruckSound::frame() {
  VehicleController* c = controller();
  // Coupling is felt once, as the hitch locks.
  const bool coupled = c && c->coupled;
  if (coupled && !coupled_ && program().vibration) program().vibration->rumble(coupleRumble, coupleRumbleMs);
  coupled_ = coupled;
  if (!ensureAudio()) return;
  if (!drivetrain_) drivetrain_ = object().getInChildren<Drivetrain>();
  if (!body_) body_ = object().get<Rigidbody>();
  // Asked at the first frame, when every start (the vehicle may add its drivetrain) has run.
  if (!drivetrain_ && !warned_) {
    warned_ = true;
    rt().log("TruckSound " + object().path() + ": no Drivetrain on the truck; the engine stays quiet");
  }
  // Paused: the truck falls quiet (the mixer fades it) and picks up where it was on resume.
  if (rt().timeScale() <= 0) {
    silence();
    return;
  }
  float dt = rt().deltaTime();
  const bool engineHeard = currentSettings(program()).engineSound;

  float wanted = c ? std::clamp(c->throttle, 0.0f, 1.0f) : 0.0f;
  if (drivetrain_ && drivetrain_->changingGear) wanted *= 0.3f;  // clutch open: the engine is unloaded
  load_ = approach(load_, wanted, dt, 0.08f);
  if (drivetrain_ && engine_) {
    sound::EngineState e;
    e.rpm = drivetrain_->rpm;
    e.minRPM = drivetrain_->minRPM;
    e.maxRPM = drivetrain_->maxRPM;
    e.load = load_;
    sound::EngineTone tone;
    tone.cylinders = cylinders;
    tone.volume = engineVolume;
    tone.idleLevel = idleLevel;
    engineSound_ = sound::engineVoice(e, tone);
    if (!engineHeard) engineSound_.volume = 0;  // still set, so it glides out and back in
    engineSound_.fadeAfter = kUntendedFade;
    audio_->setVoice(engine_, engineSound_);
  }

  float target = 0;
  bool chatter = false;
  if (drivetrain_) {
    target = sound::ramp(std::fabs(drivetrain_->wheelTireVelo - drivetrain_->velo), slipThreshold, slipFull);
    if (c && c->ABSTriggered && std::fabs(drivetrain_->velo) > 0.5f) {
      chatter = true;
      target = std::max(target, 0.8f * sound::ramp(std::fabs(drivetrain_->velo), 0.5f, 5.0f));
    }
  }
  if (body_) {
    Vec3 right = object().worldRotation().rotate({1, 0, 0});
    target = std::max(target, sound::ramp(std::fabs(dot(body_->velocity(), right)), slideThreshold, slideFull));
  }
  // Tyres bite at once and let go a little slower, so a brief grab does not flutter.
  skid_ = approach(skid_, target, dt, target > skid_ ? 0.03f : 0.12f);
  tyreSound_ = sound::skidVoice(skid_, chatter, skidVolume);
  tyreSound_.fadeAfter = kUntendedFade;
  if (tyres_) audio_->setVoice(tyres_, tyreSound_);
}

void TruckSound::contactBegin(const Contact& c) {
  float minimum = crashMinImpulse;
  if (c.otherObject && std::find(groundNames.begin(), groundNames.end(), c.otherObject->name()) != groundNames.end())
    minimum = std::max(minimum, groundMinImpulse);
  if (!(c.impulse >= minimum) || c.impulse <= 0) return;
  float hard = sound::ramp(c.impulse, minimum, std::max(minimum, crashFullImpulse));
  float volume = std::clamp(crashVolume, 0.0f, 1.0f) * (0.25f + 0.75f * std::sqrt(hard));
  // One hit reports several contacts at once: those right after a thump add nothing unless louder.
  double now = rt().time();
  if (lastCrashTime_ >= 0 && now - lastCrashTime_ < 0.06 && volume <= lastCrashVolume_) return;
  lastCrashTime_ = now;
  lastCrashVolume_ = volume;
  if (program().vibration) program().vibration->rumble(crashRumble + (1 - crashRumble) * hard, crashRumbleMs);
  if (!ensureAudio() || !crash_) return;
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  float jitter = (static_cast<float>(rng_ % 1000) / 1000.0f - 0.5f) * 0.06f;  // no two hits alike
  PlayParams p;
  p.volume = volume;
  p.rate = (1.08f - 0.2f * hard) * (1 + jitter);  // harder hits boom deeper
  audio_->play(crash_, p);
}

void TruckSound::disabled() {
  if (!audio_) return;
  if (engine_) audio_->removeVoice(engine_);
  if (tyres_) audio_->removeVoice(tyres_);
  engine_ = tyres_ = 0;
}

}  // namespace zb
