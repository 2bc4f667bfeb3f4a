/*
 * Rewrites the sibling Text from the level manager's round and earnings, timed from onStart. The
 * text is built by a static function that depends only on its arguments.
 */
#include "game/economy/round_badge.h"

#include "game/economy/round_rules.h"
#include "game/level/all_worker_controller.h"
#include "game/level/unit_converter.h"
#include "platform/core/engine.h"
#include "platform/core/type_registry.h"
#include "platform/ui/text.h"

namespace fc {

FC_REGISTER_COMPONENT(RoundBadge) {}

std::string RoundBadge::text(const AllWorkerController& level, double seconds) {
  std::string line = "Rank " + std::to_string(level.round) + " \u00b7 pay x" +
                     UnitConverter::Convert(roundPayFactor(level.round));
  // 425 earned in 30 seconds gives 425 × 60 / 30 = 850 per minute. The threshold also keeps the
  // divisor away from zero.
  if (seconds >= kIncomeAfterSeconds)
    line += " \u00b7 $" + UnitConverter::Convert(level.moneyEarned * 60.0 / seconds) + "/min";
  return line;
}

void RoundBadge::onStart() { since_ = engine().time.now; }

void RoundBadge::onFrame() {
  const AllWorkerController* level = AllWorkerController::Instance;
  Text* t = object().getComponent<Text>();
  if (!level || !t) return;
  std::string line = text(*level, engine().time.now - since_);
  if (line != t->text()) t->setText(std::move(line));
}

}  // namespace fc
