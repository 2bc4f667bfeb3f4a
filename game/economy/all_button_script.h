#pragma once
// AllButtonScript: the HUD commands of a level scene — the three upgrades (Squad, Strength,
// Speed) and collecting the offline earnings — plus the HUD objects that the level manager
// labels and shows. One per level scene, reached through Instance; a second copy destroys
// its own object at creation.
//
// Prices follow the upgrade level L, the building and the round (game/economy/round_rules.h);
// the price shown and charged at level L is that of going to L + 1. An upgrade is sold out
// ("MAX" on its price label, button disabled) when its next price does not fit in a 32-bit
// int; Squad is also sold out at level kSquadMaxLevel. A purchase the balance does not cover
// changes nothing. Upgrade buttons: an Image and a Button on the object; child 0 the price
// label, child 1 a UIAnimations for the click feedback, child 2 the level label.
#include <memory>
#include <optional>

#include "game/economy/upgrade_shop.h"

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_sprite.h"

namespace fc {

class AllWorkerController;

class AllButtonScript : public Component {
 public:
  /// Highest squad level that can be bought; the squad label reads "Squad\n<level>/20".
  static constexpr int kSquadMaxLevel = 20;

  /// The HUD of the current scene; null when none is alive.
  static inline AllButtonScript* Instance = nullptr;

  Handle<Text> moneytxt;  ///< the balance label
  ObjectRef squadbtt, strengtbtt, speedbtt;  ///< the upgrade buttons
  ObjectRef popup;                ///< common popup layer (start popup, next-level offer)
  ObjectRef popupStart;           ///< start popup of a fresh level
  ObjectRef popupNextScene;       ///< next-level offer
  ObjectRef popupFinal;           ///< the card after the last level (optional before it)
  Handle<Text> finalsummary;      ///< what the final card says was rescued
  Handle<Text> clearedtime;       ///< optional: the building's time and best on the next-level offer
  Handle<Text> finaltime;         ///< optional: the same on the final card
  Handle<Text> offlineaway;       ///< optional: how long the player was away, on the offline popup
  ObjectRef popupEarning;         ///< offline-earnings popup
  ObjectRef popupGetMoney;        ///< money-reward popup
  ObjectRef popupAdNotAvailable;  ///< shown when no video can be played
  ObjectRef adsRewardSquad, adsRewardSpeed;  ///< the squad and double-speed offers
  ObjectRef adsRewardMoney;       ///< the flying pickup; the main camera's child 0 at start
  std::shared_ptr<UiSprite> disablesprite;  ///< look of an upgrade button that cannot be bought
  std::shared_ptr<UiSprite> enablesprite;   ///< look of one that can
  Handle<Text> offlineincome;     ///< amount label of the offline-earnings popup
  Handle<Text> getmoneyincome;    ///< amount label of the money-reward popup
  Handle<AllWorkerController> allWorkerController;  ///< the level manager, bound at start
  ObjectRef purchasenote;         ///< optional GainNote that says what a purchase gave
  int strengcostmulti = 0, strengcostbase = 0;  ///< price constants (level content)
  int speedcostmulti = 0, speedcostbase = 0;
  int squadcostmulti = 0, squadcostbase = 0;

  /// Squad purchase: one more regular crew member, created at once.
  void BuyWorker();
  /// Strength purchase: faster while carrying.
  void BuyStreng();
  /// Speed purchase: faster while walking empty.
  void BuySpeed();
  /// Collects the offline earnings on offer and closes their popup.
  void GetMoneyOffline();
  /// Collects twice the offline earnings (after the double-offline video) and closes the popup.
  void Getx2MoneyOffline();

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;

 private:
  AllWorkerController* level();
  /// The upgrade's next price taken from the balance, or nothing (and no change) when it is
  /// sold out or not covered.
  std::optional<int> chargeFor(Upgrade upgrade);
  /// What every purchase does once the upgrade is applied: labels, the button's feedback and
  /// "buy" sound, the balance label, every button's state, the gain note, ledger and analytics.
  void completePurchase(Upgrade upgrade, int price);
  /// Balance label, popup closed, buttons refreshed: the common end of both collections.
  void finishOfflineCollect();

  // ---- Rewarded bonuses (defined in all_button_script_rewards.cpp) -----------------------
 public:
  static constexpr float kMoneyRewardFactor = 0.9f;  ///< of the reward basis
  static constexpr int kSquadHelpers = 3;            ///< temporary crew members per squad grant
  static constexpr float kSquadInterval = 1.5f;      ///< seconds between them
  static constexpr float kDoubleSpeedSeconds = 60;   ///< double-speed grant
  static constexpr float kOfferAwaySeconds = 60;     ///< an offer taken returns after this (plus its slide)
  static constexpr float kAdFailSeconds = 3;         ///< the ad-unavailable popup stays this long

  /// Video requests: each logs its analytics event, then asks the ad wrapper for a rewarded
  /// video with its grant below and AdsFail. Exactly one of the two runs later (or AdsFail
  /// at once when no video is ready); a video closed early runs neither.
  void RewardVideoGetMoney();           ///< the flying pickup; grant GetMoney
  void RewardVideoGetSquad();           ///< the squad offer; grant GetSquad
  void RewardVideoGetx2Speed();         ///< the double-speed offer; grant Getx2Speed
  void RewardVideoGetx2MoneyOffline();  ///< the offline popup's double button; grant Getx2MoneyOffline
  /// Money grant: 0.9 of the reward basis into the balance and the money popup; the pickup
  /// goes back to its resting place.
  void GetMoney();
  /// Squad grant: three temporary crew members (SquadInstantiate) and the offer away for 60 s.
  void GetSquad();
  /// Creates kSquadHelpers temporary crew members, `time` seconds apart (the first after `time`).
  TimedRoutine SquadInstantiate(float time);
  /// Double-speed grant: the level manager's boost for 60 s and the offer away for 60 s.
  void Getx2Speed();
  /// No video: shows popupAdNotAvailable and hides it kAdFailSeconds later.
  void AdsFail();
  /// Hides popupAdNotAvailable.
  void AutoHiden();
  /// Declares the operations above on this type; FC_REGISTER_COMPONENT(AllButtonScript) calls it.
  static void describeRewards(TypeBuilder<AllButtonScript>& type);
  // ---- end of rewarded bonuses ------------------------------------------------------------

  // ---- Next level (defined in all_button_script_next_level.cpp) --------------------------
 public:
  static constexpr float kTruckAwayX = -30;       ///< world x the truck drives off to
  static constexpr float kTruckAwaySeconds = 1;   ///< the next scene loads when it is there

  /// The next-level offer's button: levelGame + 1, the record saved with it and nothing
  /// delivered (also by any save until the next scene is in), the offer and the cannon
  /// hidden, the truck away to x -30 (1 s, out-circular), then the scene at build index
  /// levelGame is loaded. Logs the new level number. A level with no scene after it in the
  /// build list changes nothing (one warning). It acts once per level: from then on every
  /// button bound to it takes no presses, and a later call does nothing.
  void NextBtt();

  /// The final card's button: the crew starts over at the first level with its money and
  /// upgrades, saved and driven off like NextBtt.
  void PlayAgainBtt();
  /// A cleared building with its fire out: the next-level offer in the scenes with build index
  /// kLastOfferScene or less, the final card (with what this building gave up, the video offers put away) after that.
  void ShowLevelCleared();

  /// The building is cleared: the squad and double-speed offers leave the screen and stay
  /// away for the rest of this scene (the next level's come with it).
  void PutAwayOffers();

  static constexpr int kLastOfferScene = 2;  ///< highest build index that offers a next level

 private:
  /// Saves `next` as the level with nothing delivered, hides the cards and the cannon, sends
  /// the truck away and loads `next` when it is gone.
  void changeLevel(int next);
  bool levelChangeAsked_ = false;  // NextBtt or PlayAgainBtt has acted in this scene
 public:
  // ---- end of next level -----------------------------------------------------------------
};

}  // namespace fc
