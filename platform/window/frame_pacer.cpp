#include "platform/window/frame_pacer.h"

#include <chrono>
#include <thread>

namespace zb {

double vsyncInterval(bool lastFrameShown, int refreshHz) {
  if (lastFrameShown) return 1.0 / 240.0;
  return 1.0 / (refreshHz > 0 ? refreshHz : 60);
}

FramePacer::FramePacer(double interval, Clock now, Sleeper sleep)
    : interval_(interval), now_(std::move(now)), sleep_(std::move(sleep)) {
  if (!now_)
    now_ = [] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
  if (!sleep_) sleep_ = [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); };
}

double FramePacer::wait() {
  double t = now_();
  if (last_ < 0) {
    last_ = t;
    return interval_;
  }
  double target = last_ + interval_;
  // Sleeps can end early; a few rounds finish the frame without busy waiting.
  for (int i = 0; i < 4 && t < target; ++i) {
    sleep_(target - t);
    t = now_();
  }
  double step = t - last_;
  // A long stall (a dragged window) does not shift the pace; the runtime clamps the step.
  last_ = t;
  return step;
}

}  // namespace zb
