/*
 * Polls the level manager each frame, toggles the badge to match the boost and rewrites the label
 * only when the displayed second changes.
 */
#include "game/economy/boost_time_label.h"

#include <cmath>
#include <cstdio>

#include "game/level/all_worker_controller.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(BoostTimeLabel) {
  type.field("badge", &BoostTimeLabel::badge).field("label", &BoostTimeLabel::label);
}

std::string BoostTimeLabel::text(float secondsLeft) {
  // 41.2 rounds up to 42 and gives "x2 0:42"; 75 gives "x2 1:15"; negative time is held at 0.
  const int s = std::max(0, static_cast<int>(std::ceil(secondsLeft)));
  char buf[32];
  std::snprintf(buf, sizeof buf, "x2 %d:%02d", s / 60, s % 60);
  return buf;
}

void BoostTimeLabel::onFrame() {
  const AllWorkerController* level = AllWorkerController::Instance;
  const bool running = level && level->boosterspeedup && level->timeboosterspeedup > 0;
  if (SceneObject* b = badge.get(); b && b->activeSelf() != running) b->setActive(running);
  if (!running) {
    // Forgets the last second shown, so the next boost writes its label even if it starts on that
    // same number.
    shownSeconds_ = -1;
    return;
  }
  const int seconds = static_cast<int>(std::ceil(level->timeboosterspeedup));
  if (seconds == shownSeconds_) return;
  shownSeconds_ = seconds;
  if (Text* t = label.get()) t->setText(text(level->timeboosterspeedup));
}

}  // namespace fc
