#pragma once
// Money pop-ups: the steps every paying component (crew members, the mother, the
// stretchers) shares when it shows a payout.
//
// A pop-up is a copy from the pool manager's "money" pool: a root placed in screen pixels
// (it lives under a screen-space canvas), child 0 an Image (the coin), child 1 a Text (the
// amount). Each use resets it to scale 1 and opaque white, puts it at the main camera's
// projection of the target, raises it 150 pixels over 0.7 s and fades both children out
// over 1 s (linear). The paying component lends it for exactly 1 s: it starts its own
// CoWaitObject, whose body is PutAwayMoneyPopup.
//
// When no pop-up can be shown (no pool manager, no free copy, no main camera, a copy
// without the coin and label) the payout still counts: crediting forms add their money
// all the same. That case writes one warning per scene, not one per payout.
#include <string>

#include "platform/core/routine.h"
#include "platform/core/scene_object.h"

namespace fc {

class AllWorkerController;

/// Text of the display-only pop-ups (extinguisher crew, stretchers).
inline constexpr const char* kDisplayOnlyPopupText = "100";
/// Seconds of scaled game time a pop-up is out before it goes back to its pool.
inline constexpr float kPopupLendSeconds = 1.0f;
/// Screen pixels the pop-up rises, and over how many seconds.
inline constexpr float kPopupRisePixels = 150.0f;
inline constexpr float kPopupRiseSeconds = 0.7f;

/// Takes a "money" pop-up, resets it, writes `text`, places it over `target` and starts its
/// rise and fade. Returns the pop-up, now active, for the caller's CoWaitObject; nullptr
/// when none could be shown (one warning per scene).
SceneObject* ShowMoneyPopup(const SceneObject& target, const std::string& text);

/// Waits kPopupLendSeconds of scaled time, then deactivates `popup` (free in its pool again).
TimedRoutine PutAwayMoneyPopup(ObjectRef popup);

/// The crediting step: adds `money` to the level's moneyTotal, writes the new total on the
/// HUD's balance label (when there is a HUD) and re-checks the upgrade buttons.
void CreditMoney(AllWorkerController& level, float money);

}  // namespace fc
