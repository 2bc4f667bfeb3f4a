// Tween and Sequence builder calls, and the factories of TweenSystem.
#include <cassert>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/tween/tween_slot.h"
#include "platform/tween/tween_system.h"

namespace fc {

// --- Tween ------------------------------------------------------------------------------------

Tween Tween::ease(Ease curve) {
  // Can be changed while the tween runs, because apply() reads the curve at each step. A stale or
  // empty id makes find() return null, which is how the builder calls here become no-ops.
  if (TweenSlot* s = system_ ? system_->find(id_) : nullptr) s->ease = curve;
  return *this;
}

Tween Tween::delay(float seconds) {
  TweenSlot* s = system_ ? system_->find(id_) : nullptr;
  // delayLeft is counted down while delay keeps the full value, from which restartSteps() refills
  // it for a sequence's next loop. A wait already under way can still be replaced, since started
  // is set after it ends. NaN and infinity become no delay.
  if (s && !s->started) s->delay = s->delayLeft = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
  return *this;
}

Tween Tween::loops(int count, LoopMode mode) {
  assert((count == -1 || count >= 1) && "loops takes a number of plays (1 or more), or -1 to loop forever");
  if (TweenSlot* s = system_ ? system_->find(id_) : nullptr) {
    // Where asserts are compiled out, 0 becomes one play and any negative count becomes endless. A
    // count of 3 plays with loopIndex 0, 1 and 2.
    s->loops = count < 0 ? -1 : std::max(count, 1);
    // Sequences never get the flag, as their loops replay the steps forwards.
    s->yoyo = mode == LoopMode::Yoyo && s->kind != TweenKind::Sequence;
  }
  return *this;
}

Tween Tween::realTime(bool on) {
  if (TweenSlot* s = system_ ? system_->find(id_) : nullptr) s->realTime = on;
  return *this;
}

Tween Tween::onComplete(TweenCallback action) {
  // Replaces an action set earlier; there is room for one.
  if (TweenSlot* s = system_ ? system_->find(id_) : nullptr) s->onComplete = std::move(action);
  return *this;
}

bool Tween::isRunning() const { return system_ && system_->isRunning(id_); }

void Tween::cancel() {
  if (system_) system_->cancel(id_);
}

// --- Sequence ---------------------------------------------------------------------------------

Sequence Sequence::append(TweenId step) {
  if (system_) system_->addStep(id_, step, false, false);
  return *this;
}

Sequence Sequence::join(TweenId step) {
  if (system_) system_->addStep(id_, step, true, false);
  return *this;
}

Sequence Sequence::appendInterval(float seconds) {
  // The sequence is checked first because wait() takes a slot from the pool, which would be
  // pointless for a sequence that has ended.
  if (system_ && system_->alive(id_)) system_->addStep(id_, system_->wait(seconds), false, false);
  return *this;
}

Sequence Sequence::prependInterval(float seconds) {
  // Goes to the very front, so of two calls the later one is waited out first.
  if (system_ && system_->alive(id_)) system_->addStep(id_, system_->wait(seconds), false, true);
  return *this;
}

Sequence Sequence::appendCallback(TweenCallback action) {
  // A callback is a wait of zero length with the action as its completion. It therefore runs in
  // the same frame the sequence reaches it, and again on each loop, because a finished step keeps
  // its completion.
  if (system_ && system_->alive(id_)) system_->addStep(id_, system_->wait(0).onComplete(std::move(action)), false, false);
  return *this;
}

Sequence Sequence::delay(float seconds) {
  // The overrides forward to Tween but return a Sequence, so that append() and join() can still
  // follow in the chain.
  Tween::delay(seconds);
  return *this;
}

Sequence Sequence::loops(int count, LoopMode mode) {
  Tween::loops(count, mode);
  return *this;
}

Sequence Sequence::realTime(bool on) {
  Tween::realTime(on);
  return *this;
}

Sequence Sequence::onComplete(TweenCallback action) {
  Tween::onComplete(std::move(action));
  return *this;
}

// Turns a free tween into a step of a sequence. The caller's tween is already on the active list,
// so it must either be given a parent or released here to keep it from running by itself.
void TweenSystem::addStep(TweenId sequence, TweenId step, bool joined, bool atFront) {
  TweenSlot* seq = find(sequence);
  TweenSlot* s = find(step);
  if (!s) return;  // a step whose target was already gone
  if (!seq) {      // the sequence has ended (or its owner was gone): its steps never run alone
    release(step.index);
    return;
  }
  assert(step != sequence && "a sequence cannot be a step of itself");
  assert(!s->parent && "this tween is already a step of a sequence; make a new tween for each step");
  assert(!s->started && "append tweens to a sequence right after creating them, before they start running");
  assert(!(atFront && seq->started) && "prependInterval works only before the sequence starts running");
  // Where asserts are compiled out, the same misuses are ignored: the sequence is unchanged and
  // the tween stays as it was.
  if (step == sequence || s->parent || s->started || (atFront && seq->started)) return;
  // From here the sequence drives the tween: step() drops parented entries from the active list,
  // and runSteps() wakes the held step when its group comes up.
  s->parent = sequence;
  s->state = TweenState::Held;
  // The first step has nothing to run alongside.
  const bool join = joined && !seq->steps.empty();
  // The former first step never has joined set, so it still opens a group of its own after the
  // inserted wait.
  if (atFront) seq->steps.insert(seq->steps.begin(), SequenceStep{step, false});
  else seq->steps.push_back(SequenceStep{step, join});
}

// --- factories --------------------------------------------------------------------------------

Tween TweenSystem::objectTween(TweenKind kind, const ObjectRef& target, int axis, glm::vec3 to, float seconds,
                               const char* what) {
  // The object must be alive now, but the slot keeps a handle and not this pointer, so that
  // advance() can notice when it is destroyed later.
  SceneObject* o = target.get();
  if (!o) {
    log::warn(std::string("tween not started: ") + what + " needs a live object (its target is gone or unset)");
    return {};
  }
  TweenId id = allocate(kind, Handle<HandleTarget>(o), seconds);
  TweenSlot& s = slot(id.index);
  s.axis = static_cast<uint8_t>(axis);
  // Just the end value is stored; capture() reads the start value once the delay is over, so
  // earlier movement of the object is taken into account.
  s.toV = to;
  return Tween(this, id);
}

Tween TweenSystem::move(ObjectRef t, glm::vec3 to, float sec) { return objectTween(TweenKind::Position, t, kAllAxes, to, sec, "move"); }
// For a single axis the zeros in the other components are never used: blend() keeps the object's
// current y and z, so moveX and moveY can run on one object together.
Tween TweenSystem::moveX(ObjectRef t, float x, float sec) { return objectTween(TweenKind::Position, t, 0, {x, 0, 0}, sec, "moveX"); }
Tween TweenSystem::moveY(ObjectRef t, float y, float sec) { return objectTween(TweenKind::Position, t, 1, {0, y, 0}, sec, "moveY"); }
Tween TweenSystem::moveZ(ObjectRef t, float z, float sec) { return objectTween(TweenKind::Position, t, 2, {0, 0, z}, sec, "moveZ"); }
Tween TweenSystem::moveLocal(ObjectRef t, glm::vec3 to, float sec) {
  return objectTween(TweenKind::LocalPosition, t, kAllAxes, to, sec, "moveLocal");
}
Tween TweenSystem::moveLocalX(ObjectRef t, float x, float sec) {
  return objectTween(TweenKind::LocalPosition, t, 0, {x, 0, 0}, sec, "moveLocalX");
}
Tween TweenSystem::moveLocalY(ObjectRef t, float y, float sec) {
  return objectTween(TweenKind::LocalPosition, t, 1, {0, y, 0}, sec, "moveLocalY");
}
Tween TweenSystem::moveLocalZ(ObjectRef t, float z, float sec) {
  return objectTween(TweenKind::LocalPosition, t, 2, {0, 0, z}, sec, "moveLocalZ");
}
Tween TweenSystem::scale(ObjectRef t, glm::vec3 to, float sec) {
  return objectTween(TweenKind::LocalScale, t, kAllAxes, to, sec, "scale");
}
Tween TweenSystem::scale(ObjectRef t, float uniform, float sec) {
  // One number fills the three components, so the object ends evenly scaled whatever its
  // proportions were at the start.
  return objectTween(TweenKind::LocalScale, t, kAllAxes, glm::vec3(uniform), sec, "scale");
}
Tween TweenSystem::scaleX(ObjectRef t, float x, float sec) { return objectTween(TweenKind::LocalScale, t, 0, {x, 0, 0}, sec, "scaleX"); }
Tween TweenSystem::scaleY(ObjectRef t, float y, float sec) { return objectTween(TweenKind::LocalScale, t, 1, {0, y, 0}, sec, "scaleY"); }
Tween TweenSystem::scaleZ(ObjectRef t, float z, float sec) { return objectTween(TweenKind::LocalScale, t, 2, {0, 0, z}, sec, "scaleZ"); }
Tween TweenSystem::rotateEuler(ObjectRef t, glm::vec3 deg, float sec) {
  // Angles are blended per component, not as a quaternion: going from 0 to 360 passes 180 at half
  // progress, where a quaternion blend would see no difference.
  return objectTween(TweenKind::Euler, t, kAllAxes, deg, sec, "rotateEuler");
}
Tween TweenSystem::rotateLocalEuler(ObjectRef t, glm::vec3 deg, float sec) {
  return objectTween(TweenKind::LocalEuler, t, kAllAxes, deg, sec, "rotateLocalEuler");
}

Tween TweenSystem::rotate(ObjectRef t, glm::quat to, float sec) {
  Tween tw = objectTween(TweenKind::Rotation, t, kAllAxes, glm::vec3(0), sec, "rotate");
  // A refused tween has an empty id, for which find() returns null. The target is normalised
  // because slerp() expects unit quaternions.
  if (TweenSlot* s = find(tw.id())) s->toQ = glm::normalize(to);
  return tw;
}

Tween TweenSystem::rotateLocal(ObjectRef t, glm::quat to, float sec) {
  Tween tw = objectTween(TweenKind::LocalRotation, t, kAllAxes, glm::vec3(0), sec, "rotateLocal");
  if (TweenSlot* s = find(tw.id())) s->toQ = glm::normalize(to);
  return tw;
}

Tween TweenSystem::lookAt(ObjectRef t, glm::vec3 worldPoint, float sec, glm::vec3 up) {
  // The point is kept, not a rotation, so apply() can work out the direction again from wherever
  // the object stands at each step.
  Tween tw = objectTween(TweenKind::LookAt, t, kAllAxes, worldPoint, sec, "lookAt");
  // lookRotation() normalises this vector, so one with practically no length is replaced by the Y
  // axis.
  if (TweenSlot* s = find(tw.id())) s->extra = glm::length(up) > 1e-6f ? up : glm::vec3(0, 1, 0);
  return tw;
}

Tween TweenSystem::shakeRotation(ObjectRef t, float sec, glm::vec3 strength, float vibrato, float randomness,
                                 bool fadeOut) {
  Tween tw = objectTween(TweenKind::Shake, t, kAllAxes, strength, sec, "shakeRotation");
  if (TweenSlot* s = find(tw.id())) {
    // The default curve would squeeze the kicks together at the start; linear progress keeps them
    // evenly spaced.
    s->ease = Ease::Linear;
    // Packed as apply() unpacks it: vibrato in x, randomness in y. The strength travels in toV.
    s->extra = glm::vec3(vibrato, randomness, 0);
    s->fadeOut = fadeOut;
    // Drawn once per tween, since each step recomputes the kicks and must get the same ones. Loops
    // therefore repeat the same shake.
    s->seed = static_cast<uint32_t>(engine().random.range(1, 1 << 30));
  }
  return tw;
}

Tween TweenSystem::shakeRotation(ObjectRef t, float sec, float strength, float vibrato, float randomness,
                                 bool fadeOut) {
  return shakeRotation(t, sec, glm::vec3(strength), vibrato, randomness, fadeOut);
}

Tween TweenSystem::addValueTween(const TweenOwner& owner, float seconds, TweenDrive drive) {
  // An owner is required here, so an unset one is refused too, whereas tweenFloat() accepts it.
  if (!owner.handle().get()) {
    log::warn("tween not started: tweenValue needs a live owner (its owner is gone or unset)");
    return {};
  }
  TweenId id = allocate(TweenKind::Value, owner.handle(), seconds);
  // The function is called with capture true when the tween starts, and afterwards with the eased
  // progress.
  slot(id.index).drive = std::move(drive);
  return Tween(this, id);
}

Tween TweenSystem::tweenFloat(float from, float to, float seconds, TweenValueCallback onValue,
                              TweenOwner owner) {
  // An unset owner is fine and means the tween is tied to nothing; one that was set but now reads
  // empty is refused.
  if (owner.isSet() && !owner.handle().get()) {
    log::warn("tween not started: tweenFloat's owner is gone");
    return {};
  }
  TweenId id = allocate(TweenKind::Value, owner.handle(), seconds);
  // Both ends are fixed at creation, so the capture call has nothing to do. From 2 to 6, an eased
  // progress of 0.25 passes 3 to the callback.
  slot(id.index).drive = [from, to, onValue = std::move(onValue)](bool capture, float t) {
    if (!capture && onValue) onValue(from + (to - from) * t);
  };
  return Tween(this, id);
}

Tween TweenSystem::wait(float seconds, TweenOwner owner) {
  // Refused without a warning; the empty handle can still be passed to append(), where addStep()
  // ignores it.
  if (owner.isSet() && !owner.handle().get()) return {};
  return Tween(this, allocate(TweenKind::Wait, owner.handle(), seconds));
}

Sequence TweenSystem::sequence(TweenOwner owner) {
  // The system pointer matters: with it addStep() releases the steps it is given, while a default
  // Sequence would leave them running alone.
  if (owner.isSet() && !owner.handle().get()) return Sequence(this, TweenId{});  // takes steps, runs none
  // The duration stays 0 because the length follows from the steps; advance() hands over to
  // advanceSequence() before it looks at the duration.
  return Sequence(this, allocate(TweenKind::Sequence, owner.handle(), 0));
}

}  // namespace fc
