/*
 * Turns accelerometer readings into Accel events, one poll at a time. While no device is held,
 * poll looks for one at intervals through open; with one held, read fetches three axes,
 * toScreenAxes turns them to match the display, and an event goes out if the result differs from
 * the last one sent. At most one of the three device pointers is set, and close clears them all.
 */
#include "platform/window/sdl_sensor.h"

#include <SDL.h>

#include <cstring>

namespace zb {

namespace {
constexpr int kRetryPolls = 120;  // about two seconds: a controller plugged in later is found
}

// Turns x and y by quarter or half turns and leaves z alone. With rightSideUp, a device reading of
// (9.8, 0, 0) comes out as 9.8 along the screen's y.
Vec3 toScreenAxes(Vec3 d, ScreenTurn turn) {
  switch (turn) {
    case ScreenTurn::rightSideUp: return {-d.y, d.x, d.z};  // the device's right edge is the screen's top
    case ScreenTurn::leftSideUp: return {d.y, -d.x, d.z};
    case ScreenTurn::upsideDown: return {-d.x, -d.y, d.z};
    case ScreenTurn::natural: break;
  }
  return d;
}

SdlAccelerometer::SdlAccelerometer() {
  subsystems_ = SDL_InitSubSystem(SDL_INIT_SENSOR | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
}

SdlAccelerometer::~SdlAccelerometer() {
  close();
  // Devices are closed first, while their subsystems still run; SDL counts subsystem starts, so
  // only a successful start is paired with a quit.
  if (subsystems_) SDL_QuitSubSystem(SDL_INIT_SENSOR | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

void SdlAccelerometer::close() {
  if (sensor_) SDL_SensorClose(static_cast<SDL_Sensor*>(sensor_));
  if (controller_) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
  if (joystick_) SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick_));
  sensor_ = controller_ = joystick_ = nullptr;
}

void SdlAccelerometer::open() {
  for (int i = 0; i < SDL_NumSensors() && !sensor_; ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) sensor_ = SDL_SensorOpen(i);
  if (sensor_) return;
  for (int i = 0; i < SDL_NumJoysticks() && !controller_ && !joystick_; ++i) {
    if (SDL_IsGameController(i)) {
      SDL_GameController* gc = SDL_GameControllerOpen(i);
      if (gc && SDL_GameControllerHasSensor(gc, SDL_SENSOR_ACCEL) &&
          SDL_GameControllerSetSensorEnabled(gc, SDL_SENSOR_ACCEL, SDL_TRUE) == 0)
        controller_ = gc;
      else if (gc)
        SDL_GameControllerClose(gc);
      // A game controller is not tried again as a plain joystick, even when it has no
      // accelerometer.
      continue;
    }
    const char* name = SDL_JoystickNameForIndex(i);
    if (name && std::strstr(name, "ccelerometer")) {
      SDL_Joystick* j = SDL_JoystickOpen(i);
      if (j && SDL_JoystickNumAxes(j) >= 3) joystick_ = j;
      else if (j) SDL_JoystickClose(j);
    }
  }
}

bool SdlAccelerometer::read(Vec3* d) {
  float v[3] = {0, 0, 0};
  if (sensor_) {
    if (SDL_SensorGetData(static_cast<SDL_Sensor*>(sensor_), v, 3) != 0) return false;
  } else if (controller_) {
    auto* gc = static_cast<SDL_GameController*>(controller_);
    if (!SDL_GameControllerGetAttached(gc)) {
      // Clearing the pointers sends later polls back to searching, once the countdown left from
      // the last search runs out.
      close();
      return false;
    }
    if (SDL_GameControllerGetSensorData(gc, SDL_SENSOR_ACCEL, v, 3) != 0) return false;
  } else if (joystick_) {
    auto* j = static_cast<SDL_Joystick*>(joystick_);
    // A joystick accelerometer gives each axis as a share of full scale, one gravity.
    for (int a = 0; a < 3; ++a) v[a] = SDL_JoystickGetAxis(j, a) / 32767.0f * SDL_STANDARD_GRAVITY;
  } else {
    return false;
  }
  *d = {v[0], v[1], v[2]};
  return true;
}

void SdlAccelerometer::poll(std::vector<InputEvent>& out) {
  if (!subsystems_) return;
  if (!sensor_ && !controller_ && !joystick_) {
    // Starts at 0, so the first poll searches at once; after a failed search the next 120 polls
    // return here.
    if (retryIn_-- > 0) return;
    retryIn_ = kRetryPolls;
    open();
  }
  Vec3 d;
  if (!read(&d)) return;
  ScreenTurn turn = ScreenTurn::natural;
  switch (SDL_GetDisplayOrientation(0)) {
    case SDL_ORIENTATION_LANDSCAPE: turn = ScreenTurn::rightSideUp; break;
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED: turn = ScreenTurn::leftSideUp; break;
    case SDL_ORIENTATION_PORTRAIT_FLIPPED: turn = ScreenTurn::upsideDown; break;
    default: break;
  }
  Vec3 s = toScreenAxes(d, turn);
  // sent_ lets the first reading through even if it equals last_'s initial value.
  if (sent_ && s == last_) return;
  sent_ = true;
  last_ = s;
  InputEvent e;
  e.type = InputEvent::Accel;
  e.accel = s;
  out.push_back(e);
}

}  // namespace zb
