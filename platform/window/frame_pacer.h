// Keeps the window at the display's pace: with vsync the swap waits, without it (as under Xvfb)
// the pacer sleeps out the rest of a 60 Hz frame instead of spinning.
#pragma once

#include <functional>

namespace zb {

// With vsync, the shortest time before the next frame: a frame that was shown waited in its swap
// for the display, so only a floor is left (for a driver that swaps at once); one that was not
// shown (a still screen draws nothing new) waited for nothing, so the pace is the display's own
// refresh (60 Hz where the display does not say), not a spin at the floor's rate.
double vsyncInterval(bool lastFrameShown, int refreshHz);

class FramePacer {
 public:
  using Clock = std::function<double()>;            // seconds, monotonic
  using Sleeper = std::function<void(double)>;      // sleeps about this many seconds
  // `interval`: the shortest time between frames in seconds.
  explicit FramePacer(double interval, Clock now = {}, Sleeper sleep = {});
  void setInterval(double interval) { interval_ = interval; }
  double interval() const { return interval_; }
  // Sleeps until `interval` has passed since the previous frame began and returns the real time
  // since then; the first call returns the interval.
  double wait();

 private:
  double interval_;
  Clock now_;
  Sleeper sleep_;
  double last_ = -1;
};

}  // namespace zb
