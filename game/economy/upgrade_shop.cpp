/*
 * Turns the level manager's levels, round and balance into prices, label texts and button states
 * for the three upgrades. nextPrice is the centre: the price label, the button state and the
 * reward basis all ask it, so they agree on what is sold out. Nothing is stored here, so callers
 * must write labels and refresh buttons again after a level changes; a change of balance alone
 * needs only the refresh.
 */
#include "game/economy/upgrade_shop.h"

#include <algorithm>
#include <limits>

#include "game/economy/all_button_script.h"
#include "game/economy/round_rules.h"
#include "game/level/all_worker_controller.h"
#include "game/level/unit_converter.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace fc {
namespace {

// Does nothing when the button, the child or its Text is missing, so a HUD without some of its
// labels still works.
void setLabel(SceneObject* button, int child, std::string text) {
  SceneObject* o = button ? button->childOrNull(child) : nullptr;
  if (Text* t = o ? o->getComponent<Text>() : nullptr) t->setText(std::move(text));
}

}  // namespace

const char* upgradeName(Upgrade upgrade) {
  switch (upgrade) {
    case Upgrade::Squad: return "Squad";
    case Upgrade::Strength: return "Strength";
    case Upgrade::Speed: return "Speed";
  }
  return "";
}

int upgradeLevel(const AllWorkerController& level, Upgrade upgrade) {
  switch (upgrade) {
    case Upgrade::Squad: return level.levelWorker;
    case Upgrade::Strength: return level.levelStreng;
    case Upgrade::Speed: return level.levelSpeed;
  }
  return 0;
}

std::string purchaseGainText(Upgrade upgrade) {
  switch (upgrade) {
    case Upgrade::Squad: return "+1 crew member";
    case Upgrade::Strength: return "+1% carry speed";
    case Upgrade::Speed: return "+1% walk speed";
  }
  return {};
}

// An empty result means sold out, either at a level cap tested here or because the price formula
// no longer fits in an int. levelGame is passed as the building number.
std::optional<int> nextPrice(const AllButtonScript& hud, const AllWorkerController& level, Upgrade upgrade) {
  switch (upgrade) {
    case Upgrade::Squad:
      if (level.levelWorker >= AllButtonScript::kSquadMaxLevel) return std::nullopt;
      // With a base of 100 and a multi of 50, squad level 3 in building 2 of round 2 costs (100 +
      // 50 × 3 × 2) × 1.1 × 1.75 = 770.
      return squadPrice(hud.squadcostbase, hud.squadcostmulti, level.levelWorker, level.round, level.levelGame);
    // At the top of the int range there is no next level to sell, whatever the price says.
    case Upgrade::Strength:
      if (level.levelStreng == std::numeric_limits<int>::max()) return std::nullopt;
      return walkUpgradePrice(hud.strengcostbase, hud.strengcostmulti, level.levelStreng, level.round, level.levelGame);
    case Upgrade::Speed:
      if (level.levelSpeed == std::numeric_limits<int>::max()) return std::nullopt;
      return walkUpgradePrice(hud.speedcostbase, hud.speedcostmulti, level.levelSpeed, level.round, level.levelGame);
  }
  return std::nullopt;
}

int rewardBasis(const AllButtonScript& hud, const AllWorkerController& level) {
  // A sold-out upgrade counts as the largest int, so one of them is enough to put the result at
  // that limit. Adding in double keeps two such values from overflowing before the min below cuts
  // the sum back.
  const double sum = static_cast<double>(nextPrice(hud, level, Upgrade::Strength).value_or(std::numeric_limits<int>::max())) +
                     nextPrice(hud, level, Upgrade::Speed).value_or(std::numeric_limits<int>::max());
  return static_cast<int>(std::min(sum, static_cast<double>(std::numeric_limits<int>::max())));
}

std::string priceText(std::optional<int> price) {
  return price ? std::string("$").append(UnitConverter::Convert(static_cast<double>(*price))) : "MAX";
}

std::string levelText(const AllWorkerController& level, Upgrade upgrade) {
  switch (upgrade) {
    case Upgrade::Squad:
      return "Squad\n" + std::to_string(level.levelWorker) + "/" + std::to_string(AllButtonScript::kSquadMaxLevel);
    case Upgrade::Strength:
      return "Strength\nLv." + std::to_string(level.levelStreng);
    case Upgrade::Speed:
      return "Speed\nLv." + std::to_string(level.levelSpeed);
  }
  return {};
}

SceneObject* upgradeButton(const AllButtonScript& hud, Upgrade upgrade) {
  switch (upgrade) {
    case Upgrade::Squad: return hud.squadbtt.get();
    case Upgrade::Strength: return hud.strengtbtt.get();
    case Upgrade::Speed: return hud.speedbtt.get();
  }
  return nullptr;
}

// The child numbers are a contract with the button's layout: 0 is the price, 2 the level, and 1 is
// the arrow that refreshUpgradeButton switches. Reordering the children would put texts in the
// wrong place.
void writeUpgradeLabels(const AllButtonScript& hud, const AllWorkerController& level, Upgrade upgrade) {
  SceneObject* button = upgradeButton(hud, upgrade);
  setLabel(button, 2, levelText(level, upgrade));
  setLabel(button, 0, priceText(nextPrice(hud, level, upgrade)));
}

void refreshUpgradeButton(const AllButtonScript& hud, const AllWorkerController& level, Upgrade upgrade) {
  SceneObject* button = upgradeButton(hud, upgrade);
  if (!button) return;
  const std::optional<int> price = nextPrice(hud, level, upgrade);
  // A balance equal to the price is enough to buy. Without a price the test stops at once, so the
  // empty optional is not read.
  const bool buyable = price && !(level.moneyTotal < static_cast<float>(*price));
  if (Button* b = button->getComponent<Button>()) b->setInteractable(buyable);
  // If the HUD has no sprite for this state, the image keeps the one it shows, while the
  // interactable flag and the arrow still change.
  const std::shared_ptr<UiSprite>& look = buyable ? hud.enablesprite : hud.disablesprite;
  if (Image* image = button->getComponent<Image>(); image && look) setSprite(*image, *look);
  // The arrow says "you can buy this now"; on a button that cannot be bought it would lie.
  if (SceneObject* arrow = button->childOrNull(1)) arrow->setActive(buyable);
}

}  // namespace fc
