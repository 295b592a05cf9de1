// The repeating timers and waiting tasks of one scene.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/runtime/task.h"

namespace zb {

class Component;
class Log;

class Scheduler {
 public:
  explicit Scheduler(Log* log) : log_(log) {}
  ~Scheduler();

  // A repeating timer: first call `delay` seconds of game time from now, then every `interval`.
  uint64_t startTimer(Component* owner, double delay, double interval, std::function<void()> fn);
  void cancelTimer(uint64_t id);
  void cancelTimers(Component* owner);
  bool timerRunning(uint64_t id) const;

  // Runs the task's first steps now, up to its first wait; it is then resumed by advance().
  void startTask(Component* owner, Task task);
  void stopTasks(Component* owner);
  size_t runningTasks() const;

  // Moves game time on by the frame's scaled step, at the start of the frame, so timers started
  // during the frame count from the frame's own time.
  void beginFrame(double dt);
  // Resumes timers and tasks that are due, in start order. `afterEach` runs after each one (the
  // loop starts newly shown components there).
  void advance(const std::function<void()>& afterEach);
  double now() const { return now_; }

  // Ends every timer and task (scene end).
  void clear();

 private:
  struct Timer {
    uint64_t id;
    Component* owner;
    double next;
    double interval;
    std::function<void()> fn;
    bool cancelled = false;
  };
  struct Running {
    Component* owner;
    Task::Handle handle;
    uint64_t frameStarted;
    double deadline;
  };
  // Resumes a task; false once it has finished (or failed).
  bool resume(Running& r);
  Log* log_;
  double now_ = 0;
  uint64_t frame_ = 0;
  uint64_t nextId_ = 1;
  std::vector<Timer> timers_;
  std::vector<Running> tasks_;
};

}  // namespace zb
