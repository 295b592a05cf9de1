// The device's rumble: a phone's vibration motor, or a game controller's. No SDL here; the device
// lives behind it. The game asks for short rumbles (a crash, coupling the trailer) and the
// player's vibration switch decides whether any reaches the device.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace zb {

class Log;

struct Rumble {
  float strength = 0;    // 0..1
  int milliseconds = 0;  // how long it lasts
};

class Vibration {
 public:
  virtual ~Vibration() = default;

  // Asks for a rumble. Nothing happens while switched off or in the background, or for a rumble
  // of no strength or length; a strength above 1 is full.
  void rumble(float strength, int milliseconds) {
    if (!enabled_ || suspended_ || !(strength > 0) || milliseconds <= 0) return;
    play({std::min(strength, 1.0f), std::min(milliseconds, kLongest)});
  }
  // The player's switch; off also ends a rumble that is still going.
  void setEnabled(bool on) {
    if (enabled_ && !on) stop();
    enabled_ = on;
  }
  bool enabled() const { return enabled_; }
  // While the app is in the background nothing shakes.
  void setSuspended(bool on) {
    if (!suspended_ && on) stop();
    suspended_ = on;
  }
  // Whether anything can shake right now (a motor or a controller that rumbles).
  virtual bool available() const = 0;

  static constexpr int kLongest = 2000;  // no request holds the motor longer

 protected:
  virtual void play(const Rumble& r) = 0;
  virtual void stop() {}

 private:
  bool enabled_ = true;
  bool suspended_ = false;
};

// Shakes nothing and keeps what reached the device, in order: headless runs and tests.
class NullVibration final : public Vibration {
 public:
  bool available() const override { return false; }
  const std::vector<Rumble>& played() const { return played_; }
  void clear() { played_.clear(); }

 protected:
  void play(const Rumble& r) override { played_.push_back(r); }

 private:
  std::vector<Rumble> played_;
};

// Through SDL: the rumble of every open game controller that has one, else the device's haptic
// motor (a phone's vibrator), else nothing. Never fails: without either it is silent.
std::unique_ptr<Vibration> openSdlVibration(Log& log);

}  // namespace zb
