// The frame-rate counter: "NN fps" in the top-right corner, measured over the real time between
// frames, switched on by --fps and toggled with the F key. It is a screen layer of the app, so it
// draws over every scene and no scene, component or stored value ever sees it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/screen_layer.h"

namespace zb {

class Program;

class FpsCounter : public ScreenLayer {
 public:
  using Clock = std::function<double()>;  // seconds, never going back
  using Typing = std::function<bool()>;   // true while a text field holds the keyboard

  // Adds itself to the program's screen layers; leaves them when it ends.
  FpsCounter(Program& program, bool shown, Typing typing = {}, Clock clock = {});
  ~FpsCounter() override;
  FpsCounter(const FpsCounter&) = delete;
  FpsCounter& operator=(const FpsCounter&) = delete;

  // The figure is the frame count over the real time of the last half second or more.
  static constexpr double kWindow = 0.5;
  static constexpr const char* kToggleKey = "F";

  bool shown() const { return shown_; }
  // The shown text: "NN fps", or "-- fps" until the first window has passed.
  std::string text() const;
  // The text height in pixels for a screen this tall: small, but readable on a phone.
  static int fontSize(int height);

  void frame(const InputState& input, int width, int height, double realDt, ScreenLayerTake& take) override;
  void draw(int width, int height, std::vector<ScreenLayerDraw>& out) override;

 private:
  Program& program_;
  bool shown_;
  Typing typing_;
  Clock clock_;
  bool started_ = false;
  double windowStart_ = 0;
  int windowFrames_ = 0;
  int rate_ = -1;
};

}  // namespace zb
