#include "settings/AutoQuality.h"

#include <algorithm>

#include "platform/prefs/prefs.h"
#include "platform/runtime/runtime.h"
#include "settings/game_settings.h"
#include "settings/settings_apply.h"

namespace zb {

void QualityMeter::restart() {
  seen_ = windowTime_ = 0;
  frames_.clear();
  // Room for a window at a fast display's pace, so the frames of a level add no allocation.
  frames_.reserve(static_cast<size_t>(std::clamp(window, 0.0f, 60.0f) * 240.0f) + 1);
}

int QualityMeter::add(double seconds, int level) {
  if (!(seconds > 0)) return level;
  seen_ += seconds;
  if (seen_ < warmUp) return level;
  frames_.push_back(static_cast<float>(seconds));
  windowTime_ += seconds;
  if (windowTime_ < window) return level;
  // The median, so one hitch (a picture decoded, a save) is not taken for a slow device.
  auto mid = frames_.begin() + static_cast<std::ptrdiff_t>(frames_.size() / 2);
  std::nth_element(frames_.begin(), mid, frames_.end());
  const bool slow = *mid > longFrame;
  frames_.clear();
  windowTime_ = 0;
  return slow ? std::max(0, level - 1) : level;
}

void AutoQuality::describe(Fields& f) {
  f.field("warmUp", meter.warmUp);
  f.field("window", meter.window);
  f.field("longFrame", meter.longFrame);
}

void AutoQuality::start() { meter.restart(); }

void AutoQuality::frame() {
  Program& p = program();
  QualityControl& q = p.global<QualityControl>();
  if (q.fixed || rt().timeScale() <= 0) return;  // paused frames cost nothing and say nothing
  if (currentSettings(p).quality != GameSettings::kAutoQuality) return;
  const int level = meter.add(rt().unscaledDeltaTime(), q.autoLevel);
  if (level != q.autoLevel) {
    q.autoLevel = level;
    p.quality = level;
    rt().log("quality: frames run long, level " + std::to_string(level));
  }
}

}  // namespace zb
