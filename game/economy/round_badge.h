#pragma once
// RoundBadge: the HUD line that shows what the finished rounds have earned and how the level
// pays, e.g. "Rank 2 · pay x2 · $850/min". On an object with a Text. The rank is the round;
// the income is what this level has paid so far (payouts only, no rewards) per minute of it,
// shown once the level has run kIncomeAfterSeconds.
#include <string>

#include "platform/core/component.h"

namespace fc {

class AllWorkerController;

class RoundBadge : public Component {
 public:
  static constexpr float kIncomeAfterSeconds = 10;

  /// The badge's text for `level` after `seconds` in it.
  static std::string text(const AllWorkerController& level, double seconds);

  void onStart() override;
  void onFrame() override;

 private:
  double since_ = 0;  // game time the level came up
};

}  // namespace fc
