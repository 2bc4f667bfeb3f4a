#pragma once
// AnimationPlayer: which animation state an object is in and how far into it it is.
//
// States are the clips' names, the names in `states` (states without a clip: length 0, they
// loop and fire nothing — the renderer poses figures from the state name and time alone) and
// `defaultState`. A player with neither clips nor `states` takes any name. play() starts a
// state from time 0 (playing the current state again restarts it); an unknown name writes one
// warning and keeps the current state. The default state plays on start unless something was
// played first.
//
// Advanced by AnimationSystem (animation phase) while enabled on an active object, at
// `speed` × scaled time (negative speeds count as 0). Each event of the clip fires once per
// pass over its time: once per play for clips that do not loop, once per loop for clips that
// do (at most 8 loops' events in one frame; a longer frame skips the extra loops' events).
// An event calls its operation on the first component of this object whose registered type
// has it; a missing operation is warned about once per clip. A clip that does not loop stops
// at its end: stateTime() stays at its length and isPlaying() turns false.
// Operation for scene files: Play (state name).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/core/component.h"

namespace fc {

class AnimationPlayer : public Component {
 public:
  std::vector<std::shared_ptr<AnimationClip>> clips;
  std::vector<std::string> states;  ///< extra state names without a clip
  std::string defaultState;
  float speed = 1;

  void play(std::string_view state);
  const std::string& currentState() const { return state_; }
  /// Seconds into the current state (wraps for looping clips).
  float stateTime() const { return time_; }
  /// stateTime over the clip length, 0..1 (0 for states without length).
  float normalizedTime() const;
  bool isPlaying() const { return playing_; }
  /// Clip of the current state, or nullptr.
  const AnimationClip* currentClip() const { return clip_.get(); }

  /// One step of `seconds` scaled game time (the animation system calls this).
  void advance(float seconds);

  void onEnable() override;
  void onStart() override;
  void onDisable() override;

 private:
  bool isState(std::string_view name) const;
  /// Fires the events up to `time`; false when a callback replayed, disabled or otherwise
  /// took this player over (the caller then stops).
  bool fireUpTo(float time);
  void fire(size_t eventIndex);

  std::string state_;
  std::shared_ptr<AnimationClip> clip_;
  std::vector<size_t> order_;  // clip events by time
  std::vector<bool> warned_;   // per event: missing operation already reported
  size_t cursor_ = 0;          // next event of this pass, in order_
  float time_ = 0;
  bool playing_ = false;
  uint32_t playSerial_ = 0;
};

}  // namespace fc
