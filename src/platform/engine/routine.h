// Routines: C++20 coroutines a component runs over several frames (co_await WaitForSeconds / NextFrame).
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace slammed {

class World;

// What a suspended routine waits for. Game time (scaled) drives WaitForSeconds.
struct RoutineWait {
  enum class Kind { None, Seconds, NextFrame };
  Kind kind = Kind::None;
  double wakeAt = 0;          // game time at which a Seconds wait ends
  long long frameSuspended = 0;
};

class Routine {
 public:
  struct promise_type {
    World* world = nullptr;
    RoutineWait wait;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  Handle handle() const { return handle_; }
  bool Done() const { return !handle_ || handle_.done(); }
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

 private:
  Handle handle_;
};

// co_await WaitForSeconds{0.2}: resumes on the first frame whose game time reaches now + seconds.
struct WaitForSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// co_await NextFrame{}: resumes in the next frame's routine step.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace slammed
