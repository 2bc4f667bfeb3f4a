/*
 * Steps a pool of tweens: step() passes scaled or real frame time to advance(), which waits out
 * the delay, captures the start value and writes eased values to the target. Sequences go through
 * advanceSequence() and runSteps(), which advance their steps recursively and pass unused time
 * along. Callbacks may cancel or create tweens in the middle of this, so code checks an id's
 * generation again after calls that can run one. release() makes an id stale at once; during a
 * step, recycle() empties the slot only when the step is over.
 */
#include "platform/tween/tween_system.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/tween/rotation_shake.h"
#include "platform/tween/tween_slot.h"

namespace fc {
namespace {

// Frame times summed in float drift by a few 1e-6 over a second; a tween of 1 s at 60 fps
// must still end on frame 60.
constexpr float kEndSlack = 1e-5f;

// Same construction as SceneObject::lookAt, so a finished lookAt tween matches it.
bool lookRotation(glm::vec3 from, glm::vec3 point, glm::vec3 up, glm::quat& out) {
  glm::vec3 dir = point - from;
  // With the point on the object there is no direction to face; apply() then leaves the rotation
  // as it is.
  if (glm::length(dir) < 1e-6f) return false;
  dir = glm::normalize(dir);
  // An up vector nearly parallel to the view direction leaves the roll undefined, as when looking
  // straight up with Y as up, so Z takes its place.
  if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = {0, 0, 1};
  out = glm::quatLookAtLH(dir, up);
  return true;
}

// Object tweens hold their SceneObject; value tweens hold whatever owns them.
SceneObject* asObject(TweenKind kind, HandleTarget* target) {
  // The cast is valid just for the kinds created from an object; the owner of the other kinds may
  // be a component.
  const bool object = kind != TweenKind::Value && kind != TweenKind::Wait && kind != TweenKind::Sequence;
  return object ? static_cast<SceneObject*>(target) : nullptr;
}

}  // namespace

TweenSystem::TweenSystem() {
  chunks_.push_back(std::make_unique<TweenSlot[]>(kChunkSize));
  freeList_.reserve(kChunkSize);
  pendingFree_.reserve(kChunkSize);
  active_.reserve(kChunkSize);
}

TweenSystem::~TweenSystem() = default;

// The high bits pick the chunk and the low bits the slot in it, which needs kChunkSize to be 1 <<
// kChunkShift. Growing the pool adds chunks and moves no slot, so references survive an allocation
// made by a callback.
TweenSlot& TweenSystem::slot(uint32_t index) const { return chunks_[index >> kChunkShift][index & (kChunkSize - 1)]; }

TweenSlot* TweenSystem::find(TweenId id) const {
  if (id.index == 0 || id.index >= slotCount_) return nullptr;
  TweenSlot& s = slot(id.index);
  // Index 0 means no tween. A reused slot has a newer generation, so ids of its earlier tweens
  // find nothing.
  return s.generation == id.generation && s.state != TweenState::Free ? &s : nullptr;
}

TweenId TweenSystem::allocate(TweenKind kind, const Handle<HandleTarget>& target, float seconds) {
  uint32_t index;
  if (!freeList_.empty()) {
    index = freeList_.back();
    freeList_.pop_back();
  } else {
    index = slotCount_++;
    if ((index >> kChunkShift) >= chunks_.size()) {
      chunks_.push_back(std::make_unique<TweenSlot[]>(kChunkSize));
      // Keep the bookkeeping lists ahead of the pool so stepping never has to grow them.
      freeList_.reserve(chunks_.size() * kChunkSize);
      pendingFree_.reserve(chunks_.size() * kChunkSize);
    }
  }
  TweenSlot& s = slot(index);
  // The generation has to survive the reset below, or ids from the slot's earlier use would match
  // again.
  const uint32_t generation = s.generation;
  std::vector<SequenceStep> steps = std::move(s.steps);  // keeps its capacity for reuse
  s = TweenSlot{};
  s.generation = generation;
  s.steps = std::move(steps);
  s.steps.clear();
  s.state = TweenState::Active;
  s.kind = kind;
  s.target = target;
  s.duration = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
  const TweenId id{index, generation};
  // A tween made for a sequence is listed here too, until step() sees that it has a parent.
  active_.push_back(id);
  return id;
}

void TweenSystem::release(uint32_t index) {
  TweenSlot& s = slot(index);
  if (s.state == TweenState::Free) return;
  const TweenId self{index, s.generation};
  s.state = TweenState::Free;
  // The id goes stale before the steps are released and before any completion runs, so alive() is
  // already false for code called from here on.
  ++s.generation;
  if (s.kind == TweenKind::Sequence)
    for (size_t k = 0; k < s.steps.size(); ++k) {
      TweenSlot* child = find(s.steps[k].id);
      // The parent check releases just the steps that still belong to this sequence; nested
      // sequences release theirs in turn.
      if (child && child->parent == self) release(s.steps[k].id.index);
    }
  // While stepping, a callback of this very slot may still be on the stack: clear it later.
  if (inStep_) pendingFree_.push_back(index);
  else recycle(index);
}

void TweenSystem::recycle(uint32_t index) {
  TweenSlot& s = slot(index);
  s.drive = nullptr;
  s.onComplete = nullptr;
  s.target.reset();
  s.steps.clear();
  freeList_.push_back(index);
}

// --- stepping -----------------------------------------------------------------------------------

void TweenSystem::step(Engine& engine) {
  inStep_ = true;
  const float scaled = engine.time.delta;
  const float real = engine.time.realDelta;
  // Tweens created by callbacks during this step wait for the next one.
  const size_t count = active_.size();
  for (size_t k = 0; k < count; ++k) {
    // Copied, because a callback may create tweens and make active_ reallocate.
    const TweenId id = active_[k];
    TweenSlot* s = find(id);
    if (!s || s->parent) {
      // Blanked instead of erased so the positions still to be visited do not shift; the blanks
      // are swept out after the loop.
      active_[k] = TweenId{};
      continue;
    }
    advance(id.index, s->realTime ? real : scaled);
    if (!alive(id)) active_[k] = TweenId{};
  }
  active_.erase(std::remove(active_.begin(), active_.end(), TweenId{}), active_.end());
  inStep_ = false;
  // No callback of these slots is on the stack any more, so their functions can be destroyed and
  // the slots reused.
  for (uint32_t index : pendingFree_) recycle(index);
  pendingFree_.clear();
}

// Returns -1 while the tween is still going, otherwise the part of dt it did not use, which a
// sequence gives to its next step. A tween whose target has gone returns the whole dt, so the
// sequence moves on without it.
float TweenSystem::advance(uint32_t index, float dt) {
  TweenSlot& s = slot(index);
  const TweenId self{index, s.generation};
  HandleTarget* target = nullptr;
  if (s.target.isSet()) {
    target = s.target.get();
    if (!target) {  // its object or owner is gone: end without completion
      release(index);
      return dt;
    }
  }
  if (s.delayLeft > 0) {
    s.delayLeft -= dt;
    if (s.delayLeft > kEndSlack) return -1;
    // Time past the end of the delay counts as running time: with 0.01 s left and a frame of 0.02
    // s, the tween starts 0.01 s in.
    dt = std::max(0.0f, -s.delayLeft);
    s.delayLeft = 0;
  }
  if (!s.started) {
    s.started = true;
    capture(s, target);
    // Capturing a value tween calls its drive function, which may cancel the tween.
    if (!alive(self)) return dt;
  }
  if (s.kind == TweenKind::Sequence) return advanceSequence(index, self, dt);

  s.elapsed += dt;
  // A long frame can cover several loops: for three plays of 0.5 s and a dt of 1.2, two are
  // subtracted and the third continues at 0.2 / 0.5 = 0.4.
  while (s.duration <= 0 || s.elapsed >= s.duration - kEndSlack) {
    const bool last = s.loops >= 0 && s.loopIndex + 1 >= s.loops;
    // A tween without duration ends after one play whatever its loop count, because subtracting 0
    // would never leave this loop.
    if (last || s.duration <= 0) {
      const float leftover = std::max(0.0f, s.elapsed - s.duration);
      s.elapsed = s.duration;
      // Applies exactly 1, so the last value does not depend on where the frame fell.
      apply(s, target, 1);
      // A value callback may have cancelled the tween, in which case its completion must not run.
      if (!alive(self)) return leftover;
      finish(index, self);
      return leftover;
    }
    s.elapsed -= s.duration;
    ++s.loopIndex;
  }
  // The division is sound because a duration of 0 or less never gets past the loop above.
  apply(s, target, s.elapsed / s.duration);
  return -1;
}

// Runs as many passes as dt covers: for two loops of 0.3 s and a dt of 0.5, the first pass leaves
// 0.2 s for the second.
float TweenSystem::advanceSequence(uint32_t index, TweenId self, float dt) {
  for (;;) {
    const float passStart = dt;
    const float left = runSteps(index, self, dt);
    // A step's callback may have cancelled the sequence, so its slot is not touched before this
    // check.
    if (!alive(self)) return 0;
    if (left < 0) return -1;
    TweenSlot& s = slot(index);
    const bool last = s.loops >= 0 && s.loopIndex + 1 >= s.loops;
    if (last) {
      finish(index, self);
      return left;
    }
    ++s.loopIndex;
    // Resets the steps before the endless-loop check below, so the next pass is ready even if it
    // waits for the next frame.
    restartSteps(s, self);
    // A pass that takes no time would loop forever within one frame.
    if (left >= passStart && s.loops < 0) return -1;
    dt = left;
  }
}

float TweenSystem::runSteps(uint32_t index, TweenId self, float dt) {
  for (;;) {
    // Callbacks may append steps: index into the list afresh each time.
    TweenSlot& s = slot(index);
    const uint32_t begin = s.group;
    // No group is left, so the pass is over; a sequence without steps gets here at once with its
    // time unused.
    if (begin >= s.steps.size()) return dt;
    uint32_t end = begin + 1;
    while (end < s.steps.size() && s.steps[end].joined) ++end;
    bool groupDone = true;
    // Steps of a group share the same dt, and the slowest decides what remains: steps of 0.2 s and
    // 0.3 s in a frame of 0.5 s leave 0.3 and 0.2, so 0.2 carries over.
    float left = dt;
    for (uint32_t k = begin; k < end; ++k) {
      const TweenId child = slot(index).steps[k].id;
      TweenSlot* c = find(child);
      // A cancelled step counts as finished, so it cannot hold up its group.
      if (!c || c->parent != self || c->state == TweenState::Done) continue;
      c->state = TweenState::Active;
      const float r = advance(child.index, dt);
      // Checked right after the step ran, because its callback may have cancelled the sequence.
      if (!alive(self)) return -1;
      if (r < 0) groupDone = false;
      else left = std::min(left, r);
    }
    if (!groupDone) return -1;
    slot(index).group = end;
    dt = left;
  }
}

// Rewinds the steps for another pass. Clearing started makes them capture their start values
// again, so a loop begins from where the objects are now.
void TweenSystem::restartSteps(TweenSlot& sequence, TweenId self) {
  sequence.group = 0;
  for (const SequenceStep& step : sequence.steps) {
    TweenSlot* c = find(step.id);
    if (!c || c->parent != self) continue;
    c->state = TweenState::Held;
    c->started = false;
    c->elapsed = 0;
    c->loopIndex = 0;
    c->delayLeft = c->delay;
    // A nested sequence has to rewind its own steps as well, since those are marked Done from the
    // last pass.
    if (c->kind == TweenKind::Sequence) restartSteps(*c, step.id);
  }
}

void TweenSystem::finish(uint32_t index, TweenId self) {
  TweenSlot& s = slot(index);
  if (s.parent) {
    // The id still resolves in this state, but isRunning() already answers false.
    s.state = TweenState::Done;  // kept for the sequence's next loop
  } else {
    release(index);  // the completion may check isRunning(self) or reuse the property
  }
  // Slots never move and are cleared only after the step, so calling in place is safe.
  if (s.onComplete) s.onComplete();
}

// --- values -------------------------------------------------------------------------------------

void TweenSystem::capture(TweenSlot& s, HandleTarget* target) {
  // Null for waits, values and sequences, whose cases do not use it. For object kinds advance()
  // has already made sure the target is alive.
  SceneObject* o = asObject(s.kind, target);
  switch (s.kind) {
    case TweenKind::Position: s.fromV = o->position(); break;
    case TweenKind::LocalPosition: s.fromV = o->localPosition(); break;
    case TweenKind::LocalScale: s.fromV = o->localScale(); break;
    case TweenKind::Rotation:
    case TweenKind::LookAt: s.fromQ = o->rotation(); break;
    case TweenKind::LocalRotation:
    case TweenKind::Shake: s.fromQ = o->localRotation(); break;
    case TweenKind::Euler: s.fromV = o->eulerAngles(); break;
    case TweenKind::LocalEuler: s.fromV = o->localEulerAngles(); break;
    case TweenKind::Value: s.drive(true, 0); break;
    case TweenKind::Sequence: s.group = 0; break;
    case TweenKind::Wait: break;
  }
}

void TweenSystem::apply(TweenSlot& s, HandleTarget* target, float t) {
  // The time is flipped before easing, so an odd loop at t = 0.25 shows the value the forward loop
  // had at 0.75.
  if (s.yoyo && (s.loopIndex & 1)) t = 1 - t;
  SceneObject* o = asObject(s.kind, target);
  const float e = applyEase(s.ease, t);
  auto blend = [&](glm::vec3 current) {
    if (s.axis >= kAllAxes) return glm::mix(s.fromV, s.toV, e);
    // From 2 to 6 at e = 0.5 the chosen axis gets 4, and the other two keep the values just read
    // from the object.
    current[s.axis] = s.fromV[s.axis] + (s.toV[s.axis] - s.fromV[s.axis]) * e;
    return current;
  };
  switch (s.kind) {
    // blend() ignores its argument when the tween covers the three axes, so the world position is
    // not read then.
    case TweenKind::Position: o->setPosition(blend(s.axis >= kAllAxes ? glm::vec3(0) : o->position())); break;
    case TweenKind::LocalPosition: o->setLocalPosition(blend(o->localPosition())); break;
    case TweenKind::LocalScale: o->setLocalScale(blend(o->localScale())); break;
    case TweenKind::Rotation: o->setRotation(glm::slerp(s.fromQ, s.toQ, e)); break;
    case TweenKind::LocalRotation: o->setLocalRotation(glm::slerp(s.fromQ, s.toQ, e)); break;
    case TweenKind::Euler: o->setEulerAngles(glm::mix(s.fromV, s.toV, e)); break;
    case TweenKind::LocalEuler: o->setLocalEulerAngles(glm::mix(s.fromV, s.toV, e)); break;
    case TweenKind::LookAt: {
      glm::quat look;
      if (lookRotation(o->position(), s.toV, s.extra, look)) o->setRotation(glm::slerp(s.fromQ, look, e));
      break;
    }
    case TweenKind::Shake: {
      // Puts back the captured rotation itself at either end, including the reversed end of a yoyo
      // loop.
      if (t >= 1 || t <= 0) {
        o->setLocalRotation(s.fromQ);
        break;
      }
      ShakeParams p;
      p.seconds = s.duration;
      p.strength = s.toV;
      p.vibrato = s.extra.x;
      p.randomness = s.extra.y;
      p.fadeOut = s.fadeOut;
      p.seed = s.seed;
      // Multiplied on the right, the offset turns about the axes of the rest rotation. It starts
      // from fromQ each time, so offsets do not pile up.
      o->setLocalRotation(s.fromQ * quatFromEulerDegrees(shakeOffset(p, t)));
      break;
    }
    case TweenKind::Value: s.drive(false, e); break;
    case TweenKind::Wait:
    case TweenKind::Sequence: break;
  }
}

// --- control ------------------------------------------------------------------------------------

void TweenSystem::cancel(TweenId id) {
  if (alive(id)) release(id.index);
}

void TweenSystem::cancelAll(TweenOwner target) {
  // An unset target would otherwise compare equal to the tweens that have no owner and cancel
  // those.
  if (!target.isSet()) return;
  const Handle<HandleTarget>& h = target.handle();
  // Scans the pool and not active_, because sequence steps are missing from that list.
  for (uint32_t i = 1; i < slotCount_; ++i) {
    TweenSlot& s = slot(i);
    if (s.state != TweenState::Free && s.target == h) release(i);
  }
}

void TweenSystem::cancelEverything() {
  for (uint32_t i = 1; i < slotCount_; ++i)
    if (slot(i).state != TweenState::Free) release(i);
}

bool TweenSystem::isRunning(TweenId id) const {
  const TweenSlot* s = find(id);
  // A step that finished in this pass still has a live id but does not count as running.
  return s && (s->state == TweenState::Active || s->state == TweenState::Held);
}

int TweenSystem::runningCount() const {
  int n = 0;
  for (uint32_t i = 1; i < slotCount_; ++i) {
    TweenState st = slot(i).state;
    // Steps count separately from their sequence, so one holding two waits that has not started
    // yet adds 3.
    n += st == TweenState::Active || st == TweenState::Held;
  }
  return n;
}

}  // namespace fc
