/*
 * Mirrors the level manager's delivery count into a bar and a label, skipping frames in which
 * neither number changed.
 */
#include "game/economy/level_progress_bar.h"

#include <algorithm>
#include <string>

#include "game/level/all_worker_controller.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(LevelProgressBar) {
  type.field("fill", &LevelProgressBar::fill).field("label", &LevelProgressBar::label);
}

void LevelProgressBar::onFrame() {
  const AllWorkerController* level = AllWorkerController::Instance;
  if (!level || level->t2itemcout <= 0) return;  // before the restore step counts the floors
  const int total = level->t2itemcout;
  // Keeps the fill within 0..1 and the label consistent: 33 delivered of 30 shows as "30 / 30".
  // The early return above rules out division by zero.
  const int done = std::clamp(level->itemrobbed, 0, total);
  if (done == shownDone_ && total == shownTotal_) return;
  shownDone_ = done;
  shownTotal_ = total;
  if (Image* f = fill.get()) f->setFillAmount(static_cast<float>(done) / static_cast<float>(total));
  if (Text* t = label.get()) t->setText(std::to_string(done) + " / " + std::to_string(total));
}

}  // namespace fc
