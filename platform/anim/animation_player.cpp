/*
 * Runs one object's animation state and fires its clip's events. play() picks the state and resets
 * time and cursor; advance() moves the time and lets fireUpTo() walk the events in time order,
 * each one calling a component operation through fire(). Such an operation may call play() or
 * disable this player, so playSerial_ and the return value of fireUpTo() tell the callers when to
 * stop.
 */
#include "platform/anim/animation_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/anim/animation_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(AnimationPlayer) {
  type.field("clips", &AnimationPlayer::clips)
      .field("states", &AnimationPlayer::states)
      .field("defaultState", &AnimationPlayer::defaultState)
      .field("speed", &AnimationPlayer::speed)
      .method("Play", &AnimationPlayer::play);
}

namespace {
// Frame times summed in float drift a little; an event at 0.5 s must fire on frame 30 of 60.
constexpr float kSlack = 1e-5f;
constexpr int kMaxLoopsPerFrame = 8;
}  // namespace

bool AnimationPlayer::isState(std::string_view name) const {
  if (name.empty()) return false;
  if (clips.empty() && states.empty()) return true;
  return name == defaultState || std::find(states.begin(), states.end(), name) != states.end();
}

void AnimationPlayer::play(std::string_view state) {
  std::shared_ptr<AnimationClip> clip;
  for (const auto& c : clips)
    if (c && c->name == state) {
      clip = c;
      break;
    }
  if (!clip && !isState(state)) {
    log::warn("AnimationPlayer: state '" + std::string(state) + "' not found on '" + object().name() + "'");
    return;
  }
  // Replaying the same clip keeps the sorted order and the warned flags, so a missing operation is
  // not reported again on each play.
  if (clip != clip_) {
    clip_ = std::move(clip);
    const size_t n = clip_ ? clip_->events.size() : 0;
    order_.resize(n);
    for (size_t i = 0; i < n; ++i) order_[i] = i;
    if (clip_) {
      const auto& events = clip_->events;
      // Sorts indices and leaves the shared clip untouched. Times 0.5, 0.2, 0.5 give the order 1,
      // 0, 2: events at equal times keep their order in the clip.
      std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) { return events[a].time < events[b].time; });
    }
    warned_.assign(n, false);
  }
  state_.assign(state);  // reuses the name's storage once it has held the longest state
  time_ = 0;
  cursor_ = 0;
  playing_ = true;
  ++playSerial_;
}

float AnimationPlayer::normalizedTime() const {
  if (!clip_ || clip_->length <= 0) return 0;
  return std::clamp(time_ / clip_->length, 0.0f, 1.0f);
}

void AnimationPlayer::advance(float seconds) {
  if (!playing_ || state_.empty()) return;
  time_ += seconds * std::max(speed, 0.0f);
  if (!clip_) return;  // a state without a clip only keeps time
  // Read once: an event may play another state, and fireUpTo tells when one did.
  const float length = clip_->length;
  const bool loop = clip_->loop;
  if (length <= 0) {
    time_ = 0;
    if (!loop) playing_ = false;
    fireUpTo(0);  // a pose fires its events once per play
    return;
  }
  if (!loop) {
    if (time_ >= length - kSlack) {
      time_ = length;
      // Cleared before the events fire, so that a play() called by one of them can set it again
      // and last.
      playing_ = false;
    }
    fireUpTo(time_);
    return;
  }
  int loopsThisFrame = 0;
  // With length 1 and time 2.3, this fires the rest of the current pass, then one full pass, and
  // leaves 0.3 for the call after the loop.
  while (time_ >= length - kSlack) {
    // A play() from an event has already reset time_ and cursor_, which the wrap below must not
    // overwrite.
    if (!fireUpTo(length)) return;
    time_ = std::max(0.0f, time_ - length);
    cursor_ = 0;
    // After eight wraps the whole loops still left are dropped: length 0.1 and time 1.25 leave
    // 0.45 here, cut to 0.05.
    if (++loopsThisFrame >= kMaxLoopsPerFrame) time_ = std::fmod(time_, length);
  }
  fireUpTo(time_);
}

bool AnimationPlayer::fireUpTo(float time) {
  const uint32_t serial = playSerial_;
  while (cursor_ < order_.size()) {
    const size_t index = order_[cursor_];
    if (clip_->events[index].time > time + kSlack) break;
    // Moves on before firing, because play() inside the event sets the cursor to 0 and a later
    // increment would skip the new pass's first event.
    ++cursor_;
    fire(index);
    if (serial != playSerial_ || !isActiveAndEnabled()) return false;
  }
  return true;
}

void AnimationPlayer::fire(size_t eventIndex) {
  const AnimationEvent& event = clip_->events[eventIndex];
  SceneObject& self = object();
  for (const auto& c : self.components()) {
    const TypeInfo* type = c->typeInfo();
    if (!type) continue;
    if (const MethodInfo* method = type->findMethod(event.operation)) {
      ActionBinding call(Handle<Component>(c.get()), method, event.argument());
      call();  // may replace clip_: `event` is not used after this
      // Leaves at once, since the call may also have changed the component list being walked.
      return;
    }
  }
  if (!warned_[eventIndex]) {
    warned_[eventIndex] = true;
    char at[32];
    std::snprintf(at, sizeof at, "%g", static_cast<double>(event.time));
    log::warn("AnimationPlayer: no component on '" + self.name() + "' has the operation '" + event.operation +
              "' (event at " + at + " s of state '" + state_ + "')");
  }
}

void AnimationPlayer::onEnable() { engine().system<AnimationSystem>().add(*this); }

void AnimationPlayer::onStart() {
  // A state played before the start is kept.
  if (state_.empty() && !defaultState.empty()) play(defaultState);
}

void AnimationPlayer::onDisable() {
  if (AnimationSystem* s = engine().findSystem<AnimationSystem>()) s->remove(*this);
}

}  // namespace fc
