#pragma once
// Runs the timed routines and delayed calls of all components (engine phase 6).
#include <functional>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"

namespace fc {

class Component;

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  /// Runs the routine up to its first wait; returns its id (empty if it finished at once).
  RoutineId start(Component& owner, TimedRoutine routine, const Time& now);
  void stop(RoutineId id);
  void stopAllOwnedBy(const Component& owner);
  void invoke(Component& owner, std::function<void()> action, double dueAt);
  void cancelInvokesOf(const Component& owner);

  /// Resumes every routine whose wait is over, then runs the delayed calls that fell due.
  void step(const Time& now);
  bool isRunning(RoutineId id) const;
  int activeCount() const;

 private:
  struct Entry {
    TimedRoutine::Handle coroutine;
    const Component* owner = nullptr;
    Handle<Component> ownerHandle;
    uint32_t generation = 1;
    bool running = false;
    bool stopRequested = false;
  };
  struct Delayed {
    const Component* owner;
    Handle<Component> ownerHandle;
    double dueAt;
    std::function<void()> action;
  };

  bool waitOver(const RoutineWait& wait, const Time& now) const;
  void resume(uint32_t index);
  void release(uint32_t index);

  std::vector<Entry> entries_{Entry{}};  // index 0 is the empty id
  std::vector<uint32_t> freeList_;
  std::vector<Delayed> delayed_;
  std::vector<Delayed> dueBatch_;
};

}  // namespace fc
