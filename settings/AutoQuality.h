// Drops the graphics quality a level when frames run long, while the setting is auto.
// Picks the graphics quality while the player's setting is auto: over each few seconds of play it
// takes the median frame time, and when that runs long it drops one level. Sits in every level.
#pragma once

#include <vector>

#include "platform/runtime/component.h"

namespace zb {

// The decision alone, fed one real frame time at a time.
class QualityMeter {
 public:
  float warmUp = 0.5f;          // seconds after a level starts that say nothing (loading, first draws)
  float window = 3.0f;          // seconds of frames per decision
  float longFrame = 1.3f / 60;  // a median above this (the display missing frames) is too slow

  // Adds a frame of `seconds`; returns the level to use from now on (`level` or one below).
  int add(double seconds, int level);
  void restart();

 private:
  double seen_ = 0, windowTime_ = 0;
  std::vector<float> frames_;
};

class AutoQuality : public Component {
  ZB_COMPONENT(AutoQuality)
 public:
  void describe(Fields& f) override;
  void start() override;
  void frame() override;

  QualityMeter meter;
};

}  // namespace zb
