// Waiting tasks: coroutines that run their first steps at once, then wait seconds of game time,
// the next frame, or until something is ready (a download has ended: see WaitFor in web.h), and
// are resumed by the frame loop. They end with their scene (or their component), wherever they
// are waiting.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>

namespace zb {

struct TaskWait {
  enum Kind { None, Seconds, NextFrame, Until } kind = None;
  double seconds = 0;          // Seconds: game time still to wait
  std::function<bool()> ready;  // Until: asked once per frame; resumes in the frame it says yes
};

// The return type of a waiting task: `Task BarrierUp() { ...; co_await WaitSeconds(5); ... }`.
class Task {
 public:
  struct promise_type {
    TaskWait wait;
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // Errors must not cross an entry point: the scheduler logs and ends the task.
    void unhandled_exception() { error = std::current_exception(); }
    std::exception_ptr error;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  Task(const Task&) = delete;
  ~Task() { reset(); }

  Handle handle() const { return h_; }
  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

namespace detail {
struct WaitAwaiter {
  TaskWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) noexcept { h.promise().wait = wait; }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits this many seconds of game time (scaled; nothing passes while the time scale is 0).
inline detail::WaitAwaiter WaitSeconds(double s) { return {{TaskWait::Seconds, s, nullptr}}; }
// Resumes in the next frame.
inline detail::WaitAwaiter WaitNextFrame() { return {{TaskWait::NextFrame, 0, nullptr}}; }
// Resumes in the frame (timers and tasks step) in which `ready` first answers true; an empty
// condition is ready at once. It is asked on the main loop, so it may read game state.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> ready) {
  return {{TaskWait::Until, 0, std::move(ready)}};
}

}  // namespace zb
