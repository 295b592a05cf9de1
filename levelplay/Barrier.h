// A barrier gate: its pole rises and falls on a fixed timetable while the level runs.
#pragma once

#include <string>

#include "platform/runtime/component.h"
#include "platform/runtime/task.h"

namespace zb {

class Barrier : public Component {
  ZB_COMPONENT(Barrier)
 public:
  SceneObject* barrierTube = nullptr;
  int timeUp = 5;
  int timeDown = 5;
  bool waiting = false;
  std::string barrierState = "down";

  void describe(Fields& f) override;
  void frame() override;

  Task BarrierUp();
  Task BarrierDown();

 private:
  void playClip(const char* clip);
};

}  // namespace zb
