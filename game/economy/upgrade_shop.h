#pragma once
// The rules the three upgrade buttons share: the next price of each upgrade, the texts of
// its labels and the state of its button, worked out from the level manager's levels and
// balance and the HUD's price constants.
//
// Prices follow the building, the round and the upgrade level (game/economy/round_rules.h).
// Labels: level "Squad\n3/20", "Strength\nLv.4", "Speed\nLv.2"; price "$" + the short
// money text (UnitConverter::Convert), or "MAX" when the upgrade is sold out. A button is
// interactable, with the HUD's enablesprite and its arrow (child 1) shown, exactly when the
// balance covers the price its label shows; otherwise it is not, with disablesprite and no arrow.
#include <optional>
#include <string>

namespace fc {

class AllButtonScript;
class AllWorkerController;
class SceneObject;

enum class Upgrade { Squad, Strength, Speed };

/// "Squad", "Strength" or "Speed".
const char* upgradeName(Upgrade upgrade);
/// The upgrade's level at the level manager (squad level for Squad).
int upgradeLevel(const AllWorkerController& level, Upgrade upgrade);
/// What one more level of the upgrade gives, as the purchase note says it.
std::string purchaseGainText(Upgrade upgrade);
/// Price of the upgrade's next level, or nothing when it is sold out.
std::optional<int> nextPrice(const AllButtonScript& hud, const AllWorkerController& level, Upgrade upgrade);
/// The money basis of the offline earnings and of the money reward: the next Strength price
/// plus the next Speed price, so both follow the round; the int range's end past it.
int rewardBasis(const AllButtonScript& hud, const AllWorkerController& level);
/// "$" + Convert(price), or "MAX" for no price.
std::string priceText(std::optional<int> price);
/// The level label of the upgrade at the level manager's current level.
std::string levelText(const AllWorkerController& level, Upgrade upgrade);
/// The button object of the upgrade (may be empty).
SceneObject* upgradeButton(const AllButtonScript& hud, Upgrade upgrade);
/// Writes the level label (child 2) and the price label (child 0) of the upgrade's button.
void writeUpgradeLabels(const AllButtonScript& hud, const AllWorkerController& level, Upgrade upgrade);
/// Sets the upgrade button's interactable flag and look from the balance.
void refreshUpgradeButton(const AllButtonScript& hud, const AllWorkerController& level, Upgrade upgrade);

}  // namespace fc
