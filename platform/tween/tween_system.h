#pragma once
// TweenSystem: moves values to a target over a duration, stepped in the engine's tweens phase.
//
//   tweens().moveX(door, -3.5f, 1.0f).ease(Ease::OutCirc).onComplete([&] { open = true; });
//   tweens().scale(badge, 1.2f, 0.3f).loops(2, LoopMode::Yoyo);
//   tweens().sequence().prependInterval(0.5f).append(tweens().moveY(a, 2, 1)).join(...);
//   tweens().tweenValue(Handle<Component>(image), [=] { return image->color; },
//                       [=](glm::vec4 c) { image->color = c; }, glm::vec4(1, 1, 1, 0), 0.4f);
//
// Rules:
// - Every tween starts from the target's value at the moment it starts running (first tweens
//   phase after creation, or after its delay), so a tween made right after cancelling another
//   on the same property continues from where that one stopped.
// - A tween made before the tweens phase of a frame (in onFrame, a routine, between frames)
//   is first advanced in that frame; one made by a completion during the phase, in the next.
//   Durations and delays are seconds of scaled game time unless realTime() is set. A tween
//   ends exactly on its end value; a zero-length one ends on its first step, whatever its loops.
// - Object tweens hold their object, value tweens their owner, as a handle: once it reads
//   empty the tween ends silently (no completion). cancel() / cancelAll() never run completions.
//   Give wait(), tweenFloat() and sequence() an owner when their callbacks touch a component,
//   so that they cannot run after it is gone.
// - Positions are world (move*) or parent-local (moveLocal*); one-axis tweens leave the other
//   axes to whoever else moves them. Scale is local scale. rotate/rotateLocal take the shortest
//   arc between quaternions; rotateEuler/rotateLocalEuler interpolate the three angles
//   literally from the current ones as eulerAngles() reports them (each in [0, 360)), so
//   {0, 360, 0} from rest is a full turn — use them for spins about one axis.
// - lookAt turns (world rotation) so that +z faces a world point with +y up, like
//   SceneObject::lookAt; the point is re-aimed every frame, so a moving object stays on it.
// - shakeRotation kicks the local rotation around its start and ends exactly on it (curve in
//   rotation_shake.h; ease does not apply).
// Creation allocates only to grow the pool or for callbacks that capture more than their
// inline space (48 bytes for completions, 96 for a value tween's getter and setter together);
// running tweens never do.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/tween/tween.h"

namespace fc {

struct TweenSlot;
enum class TweenKind : uint8_t;

/// Interpolation used by tweenValue: linear for numbers and vectors, shortest arc for
/// quaternions. Extrapolates for eased progress outside [0, 1] (Back, Elastic).
template <class T>
T tweenLerp(const T& from, const T& to, float t) {
  return from + (to - from) * t;
}
inline glm::quat tweenLerp(const glm::quat& from, const glm::quat& to, float t) { return glm::slerp(from, to, t); }

class TweenSystem final : public FrameSystem {
 public:
  static constexpr FramePhase kPhase = FramePhase::Tweens;

  TweenSystem();
  ~TweenSystem() override;
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  void step(Engine& engine) override;

  // --- object transforms (seconds last; `to` is the end value) -------------------------------
  Tween move(ObjectRef target, glm::vec3 to, float seconds);
  Tween moveX(ObjectRef target, float to, float seconds);
  Tween moveY(ObjectRef target, float to, float seconds);
  Tween moveZ(ObjectRef target, float to, float seconds);
  Tween moveLocal(ObjectRef target, glm::vec3 to, float seconds);
  Tween moveLocalX(ObjectRef target, float to, float seconds);
  Tween moveLocalY(ObjectRef target, float to, float seconds);
  Tween moveLocalZ(ObjectRef target, float to, float seconds);
  Tween rotate(ObjectRef target, glm::quat to, float seconds);
  Tween rotateLocal(ObjectRef target, glm::quat to, float seconds);
  Tween rotateEuler(ObjectRef target, glm::vec3 degrees, float seconds);
  Tween rotateLocalEuler(ObjectRef target, glm::vec3 degrees, float seconds);
  Tween scale(ObjectRef target, glm::vec3 to, float seconds);
  Tween scale(ObjectRef target, float uniform, float seconds);
  Tween scaleX(ObjectRef target, float to, float seconds);
  Tween scaleY(ObjectRef target, float to, float seconds);
  Tween scaleZ(ObjectRef target, float to, float seconds);
  /// Turns to face `worldPoint` (+z forward, `up` kept as close as possible).
  Tween lookAt(ObjectRef target, glm::vec3 worldPoint, float seconds, glm::vec3 up = {0, 1, 0});
  /// Shakes the local rotation; strength in degrees per axis, vibrato in oscillations per
  /// second, randomness in degrees (0..180). Ends exactly on the start rotation.
  Tween shakeRotation(ObjectRef target, float seconds, glm::vec3 strength, float vibrato = 10,
                      float randomness = 90, bool fadeOut = true);
  Tween shakeRotation(ObjectRef target, float seconds, float strength, float vibrato = 10,
                      float randomness = 90, bool fadeOut = true);

  // --- plain values ---------------------------------------------------------------------------
  /// Hands each step's value (from → to) to `onValue`; ends silently if `owner` is set and gone.
  Tween tweenFloat(float from, float to, float seconds, TweenValueCallback onValue,
                   TweenOwner owner = {});
  /// Tweens any value reached through a getter and a setter (colours, fill amounts, camera
  /// sizes, ...): reads getter() when it starts, then calls setter(value) every step. Ends
  /// silently once `owner` reads empty; an empty owner starts nothing.
  template <class T, class Get, class Set>
  Tween tweenValue(TweenOwner owner, Get getter, Set setter, T to, float seconds) {
    return addValueTween(owner, seconds,
                         [getter = std::move(getter), setter = std::move(setter), to, from = T{}](
                             bool capture, float t) mutable {
                           if (capture) from = static_cast<T>(getter());
                           else setter(tweenLerp(from, to, t));
                         });
  }
  /// A tween that only waits (a timer for onComplete, or a gap in a sequence).
  Tween wait(float seconds, TweenOwner owner = {});
  /// An empty sequence; it ends silently if `owner` is set and gone.
  Sequence sequence(TweenOwner owner = {});

  // --- control --------------------------------------------------------------------------------
  /// Stops a tween (a sequence with its steps) without its completion; ended ids do nothing.
  void cancel(TweenId id);
  /// Stops every tween whose target or owner is exactly `target`, without completions.
  void cancelAll(TweenOwner target);
  /// Stops every tween.
  void cancelEverything();
  /// Waiting for its delay, running, or a step of a running sequence that is still to come.
  bool isRunning(TweenId id) const;
  /// Tweens alive now (sequences and their steps count one each).
  int runningCount() const;

 private:
  friend class Tween;
  friend class Sequence;
  TweenSlot* find(TweenId id) const;
  TweenSlot& slot(uint32_t index) const;
  bool alive(TweenId id) const { return find(id) != nullptr; }
  TweenId allocate(TweenKind kind, const Handle<HandleTarget>& target, float seconds);
  void release(uint32_t index);
  void recycle(uint32_t index);
  Tween objectTween(TweenKind kind, const ObjectRef& target, int axis, glm::vec3 to, float seconds, const char* what);
  Tween addValueTween(const TweenOwner& owner, float seconds, TweenDrive drive);
  void addStep(TweenId sequence, TweenId step, bool joined, bool atFront);

  // Stepping: a leftover >= 0 means the tween ended this step with that much time unused.
  float advance(uint32_t index, float dt);
  float advanceSequence(uint32_t index, TweenId self, float dt);
  float runSteps(uint32_t index, TweenId self, float dt);
  void restartSteps(TweenSlot& sequence, TweenId self);
  void capture(TweenSlot& s, HandleTarget* target);
  void apply(TweenSlot& s, HandleTarget* target, float progress);
  void finish(uint32_t index, TweenId self);

  // Slots live in fixed chunks so that they never move while a callback runs.
  static constexpr uint32_t kChunkShift = 10;
  static constexpr uint32_t kChunkSize = 1u << kChunkShift;
  std::vector<std::unique_ptr<TweenSlot[]>> chunks_;
  uint32_t slotCount_ = 1;  // slot 0 is the empty id
  std::vector<uint32_t> freeList_;
  std::vector<uint32_t> pendingFree_;  // released while stepping; recycled after the step
  std::vector<TweenId> active_;        // top-level tweens in creation order
  bool inStep_ = false;
};

/// The tween system of the current engine.
inline TweenSystem& tweens() { return engine().system<TweenSystem>(); }

}  // namespace fc
