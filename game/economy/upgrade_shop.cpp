#include "game/economy/upgrade_shop.h"

#include <limits>

#include "game/economy/all_button_script.h"
#include "game/economy/upgrade_price.h"
#include "game/level/all_worker_controller.h"
#include "game/level/unit_converter.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace fc {
namespace {

void setLabel(SceneObject* button, int child, std::string text) {
  SceneObject* o = button ? button->childOrNull(child) : nullptr;
  if (Text* t = o ? o->getComponent<Text>() : nullptr) t->setText(std::move(text));
}

}  // namespace

std::optional<int> nextPrice(const AllButtonScript& hud, const AllWorkerController& level, Upgrade upgrade) {
  switch (upgrade) {
    case Upgrade::Squad:
      if (level.levelWorker >= AllButtonScript::kSquadMaxLevel) return std::nullopt;
      return upgradePrice(hud.squadcostbase, hud.squadcostmulti, level.levelWorker);
    // At the top of the int range there is no next level to sell, whatever the price says.
    case Upgrade::Strength:
      if (level.levelStreng == std::numeric_limits<int>::max()) return std::nullopt;
      return upgradePrice(hud.strengcostbase, hud.strengcostmulti, level.levelStreng);
    case Upgrade::Speed:
      if (level.levelSpeed == std::numeric_limits<int>::max()) return std::nullopt;
      return upgradePrice(hud.speedcostbase, hud.speedcostmulti, level.levelSpeed);
  }
  return std::nullopt;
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

void writeUpgradeLabels(const AllButtonScript& hud, const AllWorkerController& level, Upgrade upgrade) {
  SceneObject* button = upgradeButton(hud, upgrade);
  setLabel(button, 2, levelText(level, upgrade));
  setLabel(button, 0, priceText(nextPrice(hud, level, upgrade)));
}

void refreshUpgradeButton(const AllButtonScript& hud, const AllWorkerController& level, Upgrade upgrade) {
  SceneObject* button = upgradeButton(hud, upgrade);
  if (!button) return;
  const std::optional<int> price = nextPrice(hud, level, upgrade);
  const bool buyable = price && !(level.moneyTotal < static_cast<float>(*price));
  if (Button* b = button->getComponent<Button>()) b->setInteractable(buyable);
  const std::shared_ptr<UiSprite>& look = buyable ? hud.enablesprite : hud.disablesprite;
  if (Image* image = button->getComponent<Image>(); image && look) setSprite(*image, *look);
  // The arrow says "you can buy this now"; on a button that cannot be bought it would lie.
  if (SceneObject* arrow = button->childOrNull(1)) arrow->setActive(buyable);
}

}  // namespace fc
