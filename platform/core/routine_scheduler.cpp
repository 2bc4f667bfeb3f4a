/*
 * Runs coroutines kept in a table of reusable slots, together with a list of delayed calls. A
 * started routine takes a slot and runs to its first wait; each step then resumes those whose wait
 * is over and fires the calls that are due. Code run from here may call back into the scheduler,
 * so slots are looked up again by index after a resume, and a running routine is only flagged for
 * release. Freeing a slot raises its generation, which makes old ids stale.
 */
#include "platform/core/routine_scheduler.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/engine.h"

namespace fc {

// Records the starting frame and, for timed kinds, an absolute end time: 2 seconds begun at 10
// gives resumeAt 12. Other kinds leave resumeAt untouched.
void beginWait(RoutineWait& wait, WaitKind kind, double seconds, std::function<bool()> condition) {
  const Time& t = Engine::current().time;
  wait.kind = kind;
  wait.fromFrame = t.frame;
  wait.condition = std::move(condition);
  if (kind == WaitKind::Scaled) wait.resumeAt = t.now + seconds;
  if (kind == WaitKind::Real) wait.resumeAt = t.realNow + seconds;
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_)
    if (e.coroutine) e.coroutine.destroy();
}

RoutineId RoutineScheduler::start(Component& owner, TimedRoutine routine, const Time& now) {
  TimedRoutine::Handle h = routine.release();
  if (!h) return {};
  uint32_t index;
  if (!freeList_.empty()) {
    index = freeList_.back();
    freeList_.pop_back();
  } else {
    index = static_cast<uint32_t>(entries_.size());
    entries_.push_back(Entry{});
  }
  Entry& e = entries_[index];
  e.coroutine = h;
  e.owner = &owner;
  e.ownerHandle = Handle<Component>(&owner);
  e.running = false;
  e.stopRequested = false;
  // The id is built before the first resume, because a later release raises the generation it must
  // match.
  RoutineId id{index, e.generation};
  resume(index);  // runs up to the first wait, like any routine start
  // An empty slot here means the routine ended during its first run and was released.
  if (!entries_[index].coroutine) return {};
  return id;
}

void RoutineScheduler::resume(uint32_t index) {
  TimedRoutine::Handle h = entries_[index].coroutine;
  entries_[index].running = true;
  h.resume();
  // The entries may have grown while the routine ran; index again.
  Entry& e = entries_[index];
  e.running = false;
  if (h.done() || e.stopRequested) release(index);
}

void RoutineScheduler::release(uint32_t index) {
  Entry& e = entries_[index];
  if (e.running) {
    e.stopRequested = true;  // destroyed when it next suspends
    return;
  }
  // The slot is emptied before the coroutine is destroyed, since destructors of its locals may
  // call back into the scheduler.
  TimedRoutine::Handle h = e.coroutine;
  e.coroutine = {};
  e.owner = nullptr;
  e.ownerHandle.reset();
  e.stopRequested = false;
  // An id {3, 1} stops matching once slot 3 reaches generation 2, even after the slot is reused.
  ++e.generation;
  freeList_.push_back(index);
  if (h) h.destroy();
}

void RoutineScheduler::stop(RoutineId id) {
  if (id.index == 0 || id.index >= entries_.size()) return;
  Entry& e = entries_[id.index];
  if (e.generation != id.generation || !e.coroutine) return;
  release(id.index);
}

void RoutineScheduler::stopAllOwnedBy(const Component& owner) {
  for (uint32_t i = 1; i < entries_.size(); ++i)
    if (entries_[i].coroutine && entries_[i].owner == &owner) release(i);
}

void RoutineScheduler::invoke(Component& owner, std::function<void()> action, double dueAt) {
  delayed_.push_back(Delayed{&owner, Handle<Component>(&owner), dueAt, std::move(action)});
}

void RoutineScheduler::cancelInvokesOf(const Component& owner) {
  delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(),
                                [&](const Delayed& d) { return d.owner == &owner; }),
                 delayed_.end());
  // Due calls are blanked, not erased, because step may be looping over this list by index.
  for (auto& d : dueBatch_)
    if (d.owner == &owner) d.action = nullptr;
}

bool RoutineScheduler::waitOver(const RoutineWait& w, const Time& now) const {
  // A wait begun in frame 7 ends in frame 8 at the earliest, even one of zero seconds.
  if (now.frame <= w.fromFrame) return false;
  switch (w.kind) {
    case WaitKind::None:
    case WaitKind::NextFrame:
      return true;
    case WaitKind::Scaled:
      return now.now >= w.resumeAt - kTimeEpsilon;
    case WaitKind::Real:
      return now.realNow >= w.resumeAt - kTimeEpsilon;
    case WaitKind::Until:
      return !w.condition || w.condition();
  }
  return true;
}

void RoutineScheduler::step(const Time& now) {
  // Slots appended during this pass are left out; start has already run them to their first wait.
  const size_t count = entries_.size();
  for (uint32_t i = 1; i < count; ++i) {
    Entry& e = entries_[i];
    if (!e.coroutine || e.running) continue;
    if (!e.ownerHandle) {  // owner vanished without stopping its routines
      release(i);
      continue;
    }
    if (waitOver(e.coroutine.promise().wait, now)) resume(i);
  }

  // Delayed calls: take the due ones out first, since an action may add or cancel others.
  dueBatch_.clear();
  // Erasing moves the next call into position i, so i advances only when nothing is removed. Due
  // calls run in list order, not by due time.
  for (size_t i = 0; i < delayed_.size();) {
    if (now.now >= delayed_[i].dueAt - kTimeEpsilon) {
      dueBatch_.push_back(std::move(delayed_[i]));
      delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  for (size_t i = 0; i < dueBatch_.size(); ++i) {
    if (dueBatch_[i].action && dueBatch_[i].ownerHandle) {
      // Moved out first, so an action that cancels its owner's calls does not destroy the function
      // being executed.
      auto action = std::move(dueBatch_[i].action);
      action();
    }
  }
  dueBatch_.clear();
}

bool RoutineScheduler::isRunning(RoutineId id) const {
  if (id.index == 0 || id.index >= entries_.size()) return false;
  const Entry& e = entries_[id.index];
  // A routine flagged for stopping counts as not running, though activeCount still includes it
  // until it is released.
  return e.generation == id.generation && e.coroutine && !e.stopRequested;
}

int RoutineScheduler::activeCount() const {
  int n = 0;
  for (size_t i = 1; i < entries_.size(); ++i)
    if (entries_[i].coroutine) ++n;
  return n;
}

}  // namespace fc
