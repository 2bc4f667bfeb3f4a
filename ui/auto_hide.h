#pragma once
// AutoHide: hides its own object a set time after each showing — what makes a popup close by
// itself. Hiding it earlier (its close button) stops the clock; the next showing starts it
// again. The delay is seconds of scaled game time.
#include "platform/core/component.h"

namespace fc {

class AutoHide : public Component {
 public:
  float seconds = 3;  ///< from being shown to being hidden

  void onEnable() override;

 private:
  TimedRoutine HideLater();
};

}  // namespace fc
