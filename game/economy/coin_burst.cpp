/*
 * Throws coin images out of the object's centre whenever it is enabled, then lets them fall and
 * fade. The coins are made once; enabling only resets the clock t_, and each frame works out
 * place, alpha and visibility from that clock, so a restart has nothing else to undo.
 */
#include "game/economy/coin_burst.h"

#include <cmath>
#include <string>

#include "game/level/level_links.h"
#include "platform/core/engine.h"
#include "platform/core/type_registry.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace fc {

FC_REGISTER_COMPONENT(CoinBurst) {}

void CoinBurst::onCreate() {
  for (int i = 0; i < kCoins; ++i) {
    SceneObject* coin = object().createChild("Coin" + std::to_string(i));
    coin->addComponent<RectTransform>();
    Image* image = coin->addComponent<Image>();
    image->setSprite(SpriteKind::GoldCoin);
    image->setRaycastTarget(false);
    coins_.push_back(coin);
  }
}

void CoinBurst::onEnable() {
  t_ = 0;
  playEffect("coin");
}

void CoinBurst::onFrame() {
  // The frame that carries t_ past kSeconds still runs and switches the coins off; later frames
  // stop here.
  if (t_ > kSeconds) return;
  t_ += engine().time.delta;
  const float k = std::min(t_ / kSeconds, 1.0f);
  // Halfway through, k = 0.5 gives 0.75 of the reach.
  const float out = 1 - (1 - k) * (1 - k);  // fast out, slowing
  for (size_t i = 0; i < coins_.size(); ++i) {
    SceneObject* coin = coins_[i].get();
    if (!coin) continue;
    coin->setActive(t_ <= kSeconds);
    // Spread over the upper half-circle and a little below, each coin its own reach.
    const float angle = 3.14159265f * (-0.15f + 1.3f * static_cast<float>(i) / (kCoins - 1));
    // With 14 coins the remainder is 0 for even i and 7 for odd i, so the reach alternates between
    // 252 and 336 units.
    const float reach = kReach * (0.6f + 0.4f * static_cast<float>((i * 7) % kCoins) / kCoins);
    if (RectTransform* r = coin->getComponent<RectTransform>()) {
      r->applySceneLayout();
      r->setSizeDelta({kCoinSize, kCoinSize});
      r->setAnchoredPosition({std::cos(angle) * reach * out, std::sin(angle) * reach * out - kFall * k * k});
    }
    // Opaque up to k = 0.6, then linear to nothing: k = 0.8 gives 0.5.
    if (Image* image = coin->getComponent<Image>()) image->setColor({1, 1, 1, k < 0.6f ? 1.0f : (1 - k) / 0.4f});
  }
}

}  // namespace fc
