#pragma once
// CoinBurst: a burst of gold coins that fly out from the object's centre, fall and fade, each
// time the object is shown (it sits on a cleared card, so the card's showing sets it off). The
// coins are its own children, made when it is first created; none takes a press.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace fc {

class CoinBurst : public Component {
 public:
  static constexpr int kCoins = 14;
  static constexpr float kSeconds = 1.4f;    ///< from the burst to the last coin gone
  static constexpr float kReach = 420;       ///< reference units a coin flies out
  static constexpr float kFall = 260;        ///< and falls by the end
  static constexpr float kCoinSize = 64;

  void onCreate() override;
  void onEnable() override;
  void onFrame() override;

 private:
  std::vector<ObjectRef> coins_;
  float t_ = 0;
};

}  // namespace fc
