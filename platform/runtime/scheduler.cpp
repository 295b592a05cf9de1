#include "platform/runtime/scheduler.h"

#include <algorithm>
#include <exception>

#include "platform/core/log.h"

namespace zb {

namespace {
// Sums of 1/60 s steps miss whole seconds by rounding; a timer due within this is due now.
constexpr double kTimeSlack = 1e-7;
}  // namespace

Scheduler::~Scheduler() { clear(); }

uint64_t Scheduler::startTimer(Component* owner, double delay, double interval, std::function<void()> fn) {
  uint64_t id = nextId_++;
  timers_.push_back({id, owner, now_ + delay, interval, std::move(fn)});
  return id;
}

void Scheduler::cancelTimer(uint64_t id) {
  for (Timer& t : timers_)
    if (t.id == id) t.cancelled = true;
}

void Scheduler::cancelTimers(Component* owner) {
  for (Timer& t : timers_)
    if (t.owner == owner) t.cancelled = true;
}

bool Scheduler::timerRunning(uint64_t id) const {
  for (const Timer& t : timers_)
    if (t.id == id) return !t.cancelled;
  return false;
}

void Scheduler::startTask(Component* owner, Task task) {
  Task::Handle h = task.release();
  if (!h) return;
  Running r{owner, h, frame_, 0};
  if (resume(r)) tasks_.push_back(r);
}

void Scheduler::stopTasks(Component* owner) {
  for (Running& r : tasks_)
    if (r.owner == owner && r.handle) {
      r.handle.destroy();
      r.handle = {};
    }
}

size_t Scheduler::runningTasks() const {
  return std::count_if(tasks_.begin(), tasks_.end(), [](const Running& r) { return bool(r.handle); });
}

bool Scheduler::resume(Running& r) {
  r.handle.promise().wait = {};
  r.handle.resume();
  if (r.handle.promise().error) {
    try {
      std::rethrow_exception(r.handle.promise().error);
    } catch (const std::exception& e) {
      if (log_) log_->line(std::string("task failed: ") + e.what());
    } catch (...) {
      if (log_) log_->line("task failed");
    }
    r.handle.destroy();
    r.handle = {};
    return false;
  }
  if (r.handle.done()) {
    r.handle.destroy();
    r.handle = {};
    return false;
  }
  // Waits count from the game time at which they begin.
  const TaskWait& w = r.handle.promise().wait;
  r.deadline = w.kind == TaskWait::Seconds ? now_ + w.seconds : 0;
  r.frameStarted = frame_;
  return true;
}

void Scheduler::beginFrame(double dt) {
  now_ += dt;
  ++frame_;
}

void Scheduler::advance(const std::function<void()>& afterEach) {

  // Timers: each due one fires once per frame at most; a long frame does not burst ticks.
  size_t timerCount = timers_.size();  // timers started by a timer wait for the next frame
  for (size_t i = 0; i < timerCount; ++i) {
    if (timers_[i].cancelled || timers_[i].next > now_ + kTimeSlack) continue;
    timers_[i].next += timers_[i].interval > 0 ? timers_[i].interval : 0;
    if (timers_[i].interval <= 0) timers_[i].cancelled = true;
    std::function<void()> fn = timers_[i].fn;  // the vector may grow inside fn
    fn();
    if (afterEach) afterEach();
  }
  std::erase_if(timers_, [](const Timer& t) { return t.cancelled; });

  // Tasks, in start order; those started during this pass wait for the next frame.
  size_t taskCount = tasks_.size();
  for (size_t i = 0; i < taskCount; ++i) {
    if (!tasks_[i].handle) continue;
    TaskWait& w = tasks_[i].handle.promise().wait;
    bool due = false;
    switch (w.kind) {
      case TaskWait::None: due = true; break;
      case TaskWait::NextFrame: due = tasks_[i].frameStarted < frame_; break;
      case TaskWait::Seconds: due = now_ + kTimeSlack >= tasks_[i].deadline; break;
      case TaskWait::Until: due = !w.ready || w.ready(); break;
    }
    if (!due) continue;
    Running r = tasks_[i];
    if (!resume(r)) r.handle = {};
    tasks_[i] = r;
    if (afterEach) afterEach();
  }
  std::erase_if(tasks_, [](const Running& r) { return !r.handle; });
}

void Scheduler::clear() {
  for (Running& r : tasks_)
    if (r.handle) r.handle.destroy();
  tasks_.clear();
  timers_.clear();
}

}  // namespace zb
