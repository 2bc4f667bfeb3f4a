/*
 * Holds the list of enabled players and advances each by the frame's scaled time. Events fired
 * during step() can call add() and remove(), so additions go to the end and removals only empty
 * their slot until the walk is over.
 */
#include "platform/anim/animation_system.h"

#include <algorithm>

#include "platform/anim/animation_player.h"

namespace fc {

void AnimationSystem::step(Engine& engine) {
  stepping_ = true;
  // Players enabled by an event this frame start advancing next frame.
  const size_t count = players_.size();
  // Walks by index because add() may grow the vector, which would invalidate iterators.
  for (size_t i = 0; i < count; ++i)
    if (AnimationPlayer* p = players_[i].get()) p->advance(engine.time.delta);
  stepping_ = false;
  if (holes_) {
    players_.erase(std::remove_if(players_.begin(), players_.end(), [](const auto& h) { return !h; }),
                   players_.end());
    holes_ = false;
  }
}

void AnimationSystem::add(AnimationPlayer& player) {
  Handle<AnimationPlayer> h(&player);
  // A player listed twice would advance twice per frame.
  if (std::find(players_.begin(), players_.end(), h) == players_.end()) players_.push_back(h);
}

void AnimationSystem::remove(AnimationPlayer& player) {
  auto it = std::find(players_.begin(), players_.end(), Handle<AnimationPlayer>(&player));
  if (it == players_.end()) return;
  if (stepping_) {
    it->reset();  // the step loop is walking this list
    holes_ = true;
  } else {
    players_.erase(it);
  }
}

// Counts only live handles, as emptied slots can remain during a step.
int AnimationSystem::playerCount() const {
  return static_cast<int>(std::count_if(players_.begin(), players_.end(), [](const auto& h) { return bool(h); }));
}

}  // namespace fc
