#include <SDL.h>

#include <string>
#include <type_traits>

#include "platform/core/log.h"
#include "platform/vibration/vibration.h"

namespace zb {

namespace {

class SdlVibration final : public Vibration {
 public:
  // The devices are looked for on first use, not at start: their scan would only hold the first
  // screen back.
  explicit SdlVibration(Log& log) : log_(log) {}
  ~SdlVibration() override {
    if (motor_) SDL_HapticClose(motor_);
    if (haptic_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    if (pads_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  bool available() const override {
    start();
    return anyRumblingPad(nullptr) || motor();
  }

 protected:
  void play(const Rumble& r) override {
    start();
    const auto level = static_cast<Uint16>(r.strength * 0xFFFF);
    // A controller in the player's hands rumbles; the phone's own motor only without one.
    bool padRumbled = false;
    anyRumblingPad([&](SDL_GameController* pad) {
      if (SDL_GameControllerRumble(pad, level, level, static_cast<Uint32>(r.milliseconds)) == 0) padRumbled = true;
    });
    if (padRumbled) return;
    if (SDL_Haptic* m = motor()) SDL_HapticRumblePlay(m, r.strength, static_cast<Uint32>(r.milliseconds));
  }

  void stop() override {
    if (!started_) return;  // nothing can be shaking yet
    anyRumblingPad([](SDL_GameController* pad) { SDL_GameControllerRumble(pad, 0, 0, 0); });
    if (motor_) SDL_HapticRumbleStop(motor_);
  }

 private:
  void start() const {
    if (started_) return;
    started_ = true;
    haptic_ = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    pads_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  }

  // The controllers the game has open (the input mapper opens them as they are plugged in).
  template <class F>
  bool anyRumblingPad(F&& each) const {
    if (!pads_) return false;
    bool any = false;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (!SDL_IsGameController(i)) continue;
      SDL_GameController* pad = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
      if (!pad || !SDL_GameControllerHasRumble(pad)) continue;
      any = true;
      if constexpr (!std::is_same_v<std::decay_t<F>, std::nullptr_t>) each(pad);
    }
    return any;
  }

  // The first haptic device that rumbles, opened on first use and kept.
  SDL_Haptic* motor() const {
    if (motor_ || triedMotor_ || !haptic_) return motor_;
    triedMotor_ = true;
    for (int i = 0; i < SDL_NumHaptics() && !motor_; ++i) {
      SDL_Haptic* h = SDL_HapticOpen(i);
      if (!h) continue;
      if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
        motor_ = h;
        const char* name = SDL_HapticName(i);
        log_.line(std::string("vibration: ") + (name ? name : "haptic device"));
      } else {
        SDL_HapticClose(h);
      }
    }
    return motor_;
  }

  Log& log_;
  mutable bool started_ = false, haptic_ = false, pads_ = false;
  // Opened on first need, also from available().
  mutable bool triedMotor_ = false;
  mutable SDL_Haptic* motor_ = nullptr;
};

}  // namespace

std::unique_ptr<Vibration> openSdlVibration(Log& log) { return std::make_unique<SdlVibration>(log); }

}  // namespace zb
