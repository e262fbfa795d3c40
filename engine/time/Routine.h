#pragma once
// Routines: C++20 coroutines owned by a component.
//
//   engine::Routine blink(Lamp* self) { ... co_await engine::WaitForSeconds(0.5f); ... }
//   startRoutine(blink(this));
//
// A routine runs at once up to its first wait, then is resumed by the frame
// loop. It stops when its object is deactivated or its component destroyed
// (disabling the component alone does not stop it). Stopping only marks it; the
// frame is destroyed by a sweep, never from inside itself.
//
// Write routines as member functions or capture-less lambdas that take their
// parameters by value: captures and reference parameters dangle after the
// first suspension.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/time/Time.h"

namespace engine {

struct RoutineWait {
  enum class Kind { None, GameTime, RealTime, NextFrame, Until };
  Kind kind = Kind::None;
  Micros duration = 0;
  std::function<bool()> until;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using handle_type = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(handle_type h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  // The scheduler takes the frame; the Routine is left empty.
  handle_type release() { return std::exchange(h_, {}); }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  handle_type h_;
};

namespace detail {
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle_type h) noexcept { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits the given seconds of game time (held by time scale 0, stretched below 1).
inline detail::WaitAwaiter WaitForSeconds(double seconds) {
  return {{RoutineWait::Kind::GameTime, toMicros(seconds), {}}};
}
// Waits the given seconds of real time, whatever the time scale.
inline detail::WaitAwaiter WaitForSecondsRealtime(double seconds) {
  return {{RoutineWait::Kind::RealTime, toMicros(seconds), {}}};
}
// Resumes on the next frame.
inline detail::WaitAwaiter NextFrame() { return {{RoutineWait::Kind::NextFrame, 0, {}}}; }
// Resumes on the first frame on which the condition holds (checked once per frame).
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
  return {{RoutineWait::Kind::Until, 0, std::move(condition)}};
}

// Identifies a started routine, to stop it.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

}  // namespace engine
