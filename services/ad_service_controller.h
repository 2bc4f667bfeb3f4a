#pragma once
// AdServiceController: the game's one way to the ad network (platform/ads). It initialises
// the SDK, keeps one interstitial and one rewarded video loading in the background, can put
// up a banner, and plays a rewarded video for a caller that hands it a grant action and a
// failure action. Every ad event it hears is written to the engine log as one information
// line (the handler names and lines below are fixed; error messages are appended as the
// network sends them).
//
// One per run: the first one registers itself in `instance` and survives scene loads; a copy
// in a scene loaded later destroys its own object at creation. Put it in the boot scene.
//
// ShowWitchCallback(grant, fail): with a rewarded video loaded it is shown, and later
// exactly one of the two runs — grant once the player has earned the reward, fail if the
// video cannot be shown; closing it early runs neither. Every close loads the next video.
// With none loaded, fail runs at once, before the call returns, and nothing is requested.
// A rewarded load that fails is tried again after kFirstRetrySeconds of real time, the wait
// doubling after each further failure up to kLongestRetrySeconds; a successful load resets it.
// Interstitial and banner load failures are only logged.
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/ad_views.h"
#include "platform/core/component.h"

namespace fc {

class AdServiceController : public Component {
 public:
  static constexpr float kFirstRetrySeconds = 5.0f;    ///< real seconds
  static constexpr float kLongestRetrySeconds = 60.0f; ///< real seconds

  /// The live wrapper; null until the first one is created.
  static inline AdServiceController* instance = nullptr;

  std::string App_ID;                              ///< the network's application identifier
  std::shared_ptr<ads::BannerView> bannerView;       ///< from the last RequestBanner
  std::shared_ptr<ads::InterstitialAd> interstitial; ///< from the last RequestInterstitial
  std::shared_ptr<ads::RewardedAd> rewardedAd;       ///< from the last CreateAndLoadRewardedAd
  std::function<void()> complete;  ///< grant of the video being shown
  std::function<void()> fail;      ///< failure action of the last ShowWitchCallback

  AdServiceController();

  /// A standard banner at the top of the screen for the banner unit.
  void RequestBanner();
  /// A new interstitial for the interstitial unit, loading.
  void RequestInterstitial();
  /// Shows the interstitial if it is loaded and starts loading the next one at once.
  void ShowInterstitial();
  /// A new rewarded video for the rewarded unit, loading.
  void CreateAndLoadRewardedAd();
  /// Plays a rewarded video for a caller; both actions must be given.
  void ShowWitchCallback(std::function<void()> _complete, std::function<void()> _fail);

  /// Real seconds the next rewarded load retry will wait.
  float rewardedRetryDelay() const { return retryDelay_; }

  // Banner events.
  void HandleOnAdLoaded();
  void HandleOnAdFailedToLoad(const std::string& message);
  void HandleOnAdOpened();
  void HandleOnAdClosed();
  void HandleOnAdLeavingApplication();
  // Interstitial events.
  void HandleOnInterstitialAdLoaded();
  void HandleOnAdInterstitialFailedToLoad(const std::string& message);
  void HandleOnInterstitialAdOpened();
  void HandleOnInterstitialAdClosed();
  void HandleOnInterstitialAdLeavingApplication();
  // Rewarded events.
  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(const std::string& message);
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(const std::string& message);
  void HandleUserEarnedReward(const ads::Reward& reward);
  void HandleRewardedAdClosed();

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;

 private:
  TimedRoutine RetryRewardedLoad(float seconds);

  float retryDelay_ = kFirstRetrySeconds;
  bool retryPending_ = false;
  RoutineId retry_;
};

}  // namespace fc
