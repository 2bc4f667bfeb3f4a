#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   TimedRoutine Blink() {
//     while (true) { co_await Seconds{0.5f}; toggle(); }
//   }
//   startRoutine(Blink());
//
// A routine runs at once up to its first co_await, then resumes in the routines phase of a
// later frame when its wait is over:
//   Seconds{t}      t seconds of scaled game time (frozen while the time scale is 0)
//   RealSeconds{t}  t seconds of real time (ignores the time scale)
//   Until{pred}     the first later frame on which pred() is true
//   NextFrame{}     the next frame
// Every wait lasts at least until the next frame, even Seconds{0}. A routine ends when its body
// returns, when its owner stops it, when its owner's object is deactivated, or when its owner
// is destroyed. Stopping a routine that has ended does nothing.
#include "platform/core/coroutine.h"
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace fc {

struct Seconds {
  float value;  ///< seconds of scaled game time
};
struct RealSeconds {
  float value;  ///< seconds of real time
};
struct NextFrame {};
struct Until {
  std::function<bool()> condition;
};

/// Handle of a started routine; stays valid (and harmless) after the routine ends.
struct RoutineId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return index != 0; }
  friend bool operator==(RoutineId a, RoutineId b) = default;
};

enum class WaitKind { None, Scaled, Real, NextFrame, Until };

struct RoutineWait {
  WaitKind kind = WaitKind::None;
  double resumeAt = 0;      ///< for Scaled/Real: time at which the wait is over
  uint64_t fromFrame = 0;   ///< frame in which the routine suspended
  std::function<bool()> condition;
};

/// Coroutine frames of routines come from per-size free lists, so that starting a routine in
/// steady play (a payout's pop-up, a put-out flame) reuses the memory of one that ended
/// instead of going to the heap. Frames above 2 KiB, and all frames in sanitizer builds (so
/// that a use after free is still caught), use the global heap.
namespace routine_frames {
void* allocate(std::size_t size);
void release(void* frame, std::size_t size) noexcept;
}  // namespace routine_frames

/// Called by the awaiters to fill in the wait from the engine's current time.
void beginWait(RoutineWait& wait, WaitKind kind, double seconds, std::function<bool()> condition);

class TimedRoutine {
 public:
  struct promise_type {
    RoutineWait wait;

    static void* operator new(std::size_t size) { return routine_frames::allocate(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { routine_frames::release(frame, size); }

    TimedRoutine get_return_object() {
      return TimedRoutine(co::coroutine_handle<promise_type>::from_promise(*this));
    }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    struct Awaiter {
      promise_type* promise;
      WaitKind kind;
      double seconds;
      std::function<bool()> condition;
      bool await_ready() const noexcept { return false; }
      void await_suspend(co::coroutine_handle<>) {
        beginWait(promise->wait, kind, seconds, std::move(condition));
      }
      void await_resume() const noexcept {}
    };
    Awaiter await_transform(Seconds s) { return {this, WaitKind::Scaled, s.value, {}}; }
    Awaiter await_transform(RealSeconds s) { return {this, WaitKind::Real, s.value, {}}; }
    Awaiter await_transform(NextFrame) { return {this, WaitKind::NextFrame, 0, {}}; }
    Awaiter await_transform(Until u) { return {this, WaitKind::Until, 0, std::move(u.condition)}; }
  };

  using Handle = co::coroutine_handle<promise_type>;

  TimedRoutine() = default;
  explicit TimedRoutine(Handle h) : handle_(h) {}
  TimedRoutine(TimedRoutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  TimedRoutine& operator=(TimedRoutine&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  TimedRoutine(const TimedRoutine&) = delete;
  TimedRoutine& operator=(const TimedRoutine&) = delete;
  ~TimedRoutine() { reset(); }

  /// Gives up ownership of the coroutine frame (the scheduler takes it).
  Handle release() { return std::exchange(handle_, {}); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

}  // namespace fc
