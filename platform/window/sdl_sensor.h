// The phone's accelerometer through SDL: a sensor where the platform has one, else the
// accelerometer of a game controller, else a joystick that is an accelerometer (as some phones
// offer it). Its readings become Accel events in the axes of the screen as the game shows it.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/input/input.h"

namespace zb {

// Which way the display stands against the device's natural (portrait) one, as SDL names it.
enum class ScreenTurn { natural, rightSideUp, leftSideUp, upsideDown };

// A reading in the device's own axes (x right, y toward its top, z out of its screen, as the
// device stands naturally) in the axes of the screen as turned.
Vec3 toScreenAxes(Vec3 device, ScreenTurn turn);

class SdlAccelerometer {
 public:
  SdlAccelerometer();
  ~SdlAccelerometer();
  SdlAccelerometer(const SdlAccelerometer&) = delete;
  SdlAccelerometer& operator=(const SdlAccelerometer&) = delete;
  // Appends an Accel event when the reading changed since the last one.
  void poll(std::vector<InputEvent>& out);

 private:
  void open();
  bool read(Vec3* device);
  void close();
  void* sensor_ = nullptr;      // SDL_Sensor
  void* controller_ = nullptr;  // SDL_GameController with an accelerometer
  void* joystick_ = nullptr;    // SDL_Joystick that is an accelerometer
  bool subsystems_ = false;
  int retryIn_ = 0;  // polls until the next look for a device
  bool sent_ = false;
  Vec3 last_;
};

}  // namespace zb
