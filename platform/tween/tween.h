#pragma once
// Tween and Sequence: builder handles of running tweens (see tween_system.h).
//
//   TweenId id = tweens().moveX(obj, -3.5f, 1.0f).ease(Ease::OutCirc).onComplete([&] { ... });
//
// A handle is an id plus the system that runs it; it is cheap to copy and every call on a
// tween that has ended (or on an empty handle) does nothing. Set delay, loops and the clock
// right after creating the tween: they are read when it starts running. Completions run once,
// when the tween finishes after its last loop — never when it is cancelled or its target is
// destroyed.
#include <cstdint>


#include "platform/core/handle.h"
#include "platform/core/inline_function.h"
#include "platform/tween/ease.h"

namespace fc {

class TweenSystem;

/// A completion or sequence callback; captures of up to 48 bytes are stored without the heap.
using TweenCallback = InlineFunction<void(), 48>;
/// Receives each step's value of a tweenFloat.
using TweenValueCallback = InlineFunction<void(float), 48>;
/// What a value tween does each step: capture its start (capture) or apply progress.
using TweenDrive = InlineFunction<void(bool capture, float progress), 96>;

/// Generational id of a tween; stays valid (and harmless) after the tween ends.
struct TweenId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return index != 0; }
  friend bool operator==(const TweenId&, const TweenId&) = default;
};

enum class LoopMode : unsigned char {
  Restart,  ///< every loop plays from the start value to the end value
  Yoyo,     ///< odd loops play backwards (the forward curve in reverse)
};

/// What a tween belongs to: an object or a component. The tween ends silently once it reads
/// empty. Built from a pointer or any Handle.
class TweenOwner {
 public:
  TweenOwner() = default;
  TweenOwner(std::nullptr_t) {}                         // NOLINT: implicit on purpose
  TweenOwner(const HandleTarget* target) : handle_(target) {}  // NOLINT
  template <class T>
  TweenOwner(const Handle<T>& handle) : handle_(handle.get()) {}  // NOLINT
  const Handle<HandleTarget>& handle() const { return handle_; }
  bool isSet() const { return handle_.isSet(); }

 private:
  Handle<HandleTarget> handle_;
};

class Tween {
 public:
  Tween() = default;

  /// Curve over each loop (default kDefaultEase).
  Tween ease(Ease curve);
  /// Seconds to wait before starting; the start value is read when the wait is over.
  Tween delay(float seconds);
  /// Total number of plays (1 by default), or -1 to loop forever (no completion then).
  Tween loops(int count, LoopMode mode = LoopMode::Restart);
  /// Runs on real time (ignores the time scale, keeps going while the game is paused).
  Tween realTime(bool on = true);
  /// Runs once when the tween finishes (after its last loop).
  Tween onComplete(TweenCallback action);

  TweenId id() const { return id_; }
  operator TweenId() const { return id_; }  // NOLINT: lets a builder chain end in a TweenId
  bool isRunning() const;
  /// Stops it where it is, without its completion.
  void cancel();

 protected:
  Tween(TweenSystem* system, TweenId id) : system_(system), id_(id) {}
  TweenSystem* system_ = nullptr;
  TweenId id_;
  friend class TweenSystem;
};

/// Steps that run one after another: each appended step starts when the previous one ends
/// (leftover frame time carries over), joined steps run alongside the step before them.
/// Steps are tweens made for the sequence (they must not have started running on their own),
/// waits and callbacks; their completions run as each step ends, the sequence's own after the
/// last. A sequence runs on its own clock: its steps' realTime flags are ignored, their delays
/// are waited out when they are reached. Loops replay every step from its current value
/// (Yoyo plays like Restart). A step that loops forever holds the sequence at that step.
class Sequence : public Tween {
 public:
  Sequence() = default;

  Sequence append(TweenId step);
  /// Runs `step` at the same time as the step appended before it.
  Sequence join(TweenId step);
  Sequence appendInterval(float seconds);
  /// A wait before every other step (only before the sequence starts running).
  Sequence prependInterval(float seconds);
  Sequence appendCallback(TweenCallback action);

  Sequence delay(float seconds);
  Sequence loops(int count, LoopMode mode = LoopMode::Restart);
  Sequence realTime(bool on = true);
  Sequence onComplete(TweenCallback action);
  Tween ease(Ease) = delete;  // a sequence has no curve of its own; ease its steps

 private:
  Sequence(TweenSystem* system, TweenId id) : Tween(system, id) {}
  friend class TweenSystem;
};

}  // namespace fc
