// A component that adds input events of its own before the frame's touch list is built: the
// desktop keys become touches on the on-screen controls, so they feed the same components.
#pragma once

#include <vector>

#include "platform/input/input.h"

namespace zb {

class InputFeeder {
 public:
  virtual ~InputFeeder() = default;
  // `previous` is last frame's state; `events` holds this frame's raw events so far (keys
  // included) and takes what the feeder adds. Fingers of feeders use ids from 100 up.
  virtual void feedInput(const InputState& previous, std::vector<InputEvent>& events) = 0;
};

}  // namespace zb
