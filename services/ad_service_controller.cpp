/*
 * Loads banner, interstitial and rewarded ads and hands the outcome of a rewarded video back to
 * the caller that asked for it. At start it initialises the SDK and requests an interstitial and a
 * rewarded video; a banner waits for an explicit call. Each request builds a new ad object,
 * connects its events to handlers here through weak handles, and only then starts the load.
 * Rewarded videos form a loop: a close loads the next one, and a failed load schedules a retry
 * whose delay, pending flag and routine id are shared by the request, the retry routine and the
 * load handlers.
 */
#include "services/ad_service_controller.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "platform/ads/ad_config.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(AdServiceController) {
  type.method("RequestBanner", &AdServiceController::RequestBanner)
      .method("RequestInterstitial", &AdServiceController::RequestInterstitial)
      .method("ShowInterstitial", &AdServiceController::ShowInterstitial)
      .method("CreateAndLoadRewardedAd", &AdServiceController::CreateAndLoadRewardedAd);
}

namespace {

// Handlers hold the wrapper weakly: an ad may outlive it and still report.
template <class... Args>
auto to(AdServiceController* self, void (AdServiceController::*handler)(Args...)) {
  // The handle is resolved when the event arrives, not when the lambda is made, so an event that
  // comes after the controller is gone does nothing. Args is deduced from the handler's signature,
  // which lets one helper serve handlers with and without a parameter.
  return [target = Handle<AdServiceController>(self), handler](Args... args) {
    if (AdServiceController* s = target.get()) (s->*handler)(args...);
  };
}

/// The network's amount in general notation: 10 prints as 10, 2.5 as 2.5.
std::string amountText(double amount) {
  // Fifteen significant digits hide binary rounding, so 0.1 prints as 0.1. With a sign, a point
  // and an exponent the text still fits well inside 64 characters.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", amount);
  return buf;
}

}  // namespace

AdServiceController::AdServiceController() : App_ID(ads::units().appId) {}

void AdServiceController::onCreate() {
  // A duplicate leaves before it touches `instance`, so the first controller stays registered.
  if (instance && instance != this) {
    engine().destroy(&object());
    return;
  }
  instance = this;
  engine().keepAcrossLoads(&object());
}

void AdServiceController::onDestroy() {
  // A duplicate being destroyed comes through here too; the comparison keeps it from clearing the
  // pointer to the live controller.
  if (instance == this) instance = nullptr;
}

void AdServiceController::onStart() {
  // Read again at start, so a value set on the field since construction is replaced by the
  // configured one.
  App_ID = ads::units().appId;
  // The completion callback is empty: the two requests below follow at once and do not wait for
  // it.
  ads::initialize([] {});
  RequestInterstitial();
  CreateAndLoadRewardedAd();
}

// --- requests ------------------------------------------------------------------------------

void AdServiceController::RequestBanner() {
  bannerView = ads::BannerView::create(ads::units().bannerUnit, ads::AdSize::banner(), ads::AdPosition::Top);
  bannerView->onAdLoaded = to(this, &AdServiceController::HandleOnAdLoaded);
  bannerView->onAdFailedToLoad = to(this, &AdServiceController::HandleOnAdFailedToLoad);
  bannerView->onAdOpening = to(this, &AdServiceController::HandleOnAdOpened);
  bannerView->onAdClosed = to(this, &AdServiceController::HandleOnAdClosed);
  bannerView->onAdLeavingApplication = to(this, &AdServiceController::HandleOnAdLeavingApplication);
  // Loading comes last, so every handler is in place before the load can report anything.
  bannerView->loadAd(ads::AdRequest{});
}

void AdServiceController::RequestInterstitial() {
  interstitial = ads::InterstitialAd::create(ads::units().interstitialUnit);
  interstitial->onAdLoaded = to(this, &AdServiceController::HandleOnInterstitialAdLoaded);
  interstitial->onAdFailedToLoad = to(this, &AdServiceController::HandleOnAdInterstitialFailedToLoad);
  interstitial->onAdOpening = to(this, &AdServiceController::HandleOnInterstitialAdOpened);
  interstitial->onAdClosed = to(this, &AdServiceController::HandleOnInterstitialAdClosed);
  interstitial->onAdLeavingApplication = to(this, &AdServiceController::HandleOnInterstitialAdLeavingApplication);
  interstitial->loadAd(ads::AdRequest{});
}

void AdServiceController::ShowInterstitial() {
  // Covers both no request yet and a load still running or failed. Nothing is requested on this
  // path, so an interstitial that failed to load is replaced only by another RequestInterstitial
  // call.
  if (!interstitial || !interstitial->isLoaded()) return;
  interstitial->show();
  RequestInterstitial();
}

void AdServiceController::CreateAndLoadRewardedAd() {
  // A fresh load is on its way, so a retry still waiting would only load a second one.
  if (retryPending_) {
    // Reached with the flag set when something other than the retry itself asks for a load, such
    // as a direct call or a closed video.
    stopRoutine(retry_);
    retryPending_ = false;
  }
  rewardedAd = ads::RewardedAd::create(ads::units().rewardedUnit);
  rewardedAd->onAdLoaded = to(this, &AdServiceController::HandleRewardedAdLoaded);
  rewardedAd->onAdFailedToLoad = to(this, &AdServiceController::HandleRewardedAdFailedToLoad);
  rewardedAd->onAdOpening = to(this, &AdServiceController::HandleRewardedAdOpening);
  rewardedAd->onAdFailedToShow = to(this, &AdServiceController::HandleRewardedAdFailedToShow);
  rewardedAd->onUserEarnedReward = to(this, &AdServiceController::HandleUserEarnedReward);
  rewardedAd->onAdClosed = to(this, &AdServiceController::HandleRewardedAdClosed);
  rewardedAd->loadAd(ads::AdRequest{});
}

void AdServiceController::ShowWitchCallback(std::function<void()> _complete, std::function<void()> _fail) {
  // The assert vanishes in NDEBUG builds, which is why the places that run the actions still test
  // them for being empty.
  assert(_complete && _fail && "ShowWitchCallback needs both actions: the grant and the failure (AdsFail)");
  if (rewardedAd && rewardedAd->isLoaded()) {
    // Both actions are stored before show(), because the event handlers read them from these
    // fields. A later call that finds a loaded video replaces them.
    complete = std::move(_complete);
    fail = std::move(_fail);
    rewardedAd->show();
    return;
  }
  fail = std::move(_fail);
  if (fail) fail();
}

TimedRoutine AdServiceController::RetryRewardedLoad(float seconds) {
  co_await RealSeconds{seconds};
  // Cleared before the call below; with the flag still set, CreateAndLoadRewardedAd would stop the
  // very routine that is running it.
  retryPending_ = false;
  CreateAndLoadRewardedAd();
}

// --- banner events ---------------------------------------------------------------------------

void AdServiceController::HandleOnAdLoaded() { log::info("HandleAdLoaded event received"); }

void AdServiceController::HandleOnAdFailedToLoad(const std::string& message) {
  log::info("HandleFailedToReceiveAd event received with message: " + message);
}

void AdServiceController::HandleOnAdOpened() { log::info("HandleAdOpened event received"); }

void AdServiceController::HandleOnAdClosed() { log::info("HandleAdClosed event received"); }

void AdServiceController::HandleOnAdLeavingApplication() { log::info("HandleAdLeavingApplication event received"); }

// --- interstitial events ---------------------------------------------------------------------

void AdServiceController::HandleOnInterstitialAdLoaded() { log::info("HandleAdLoaded event received"); }

void AdServiceController::HandleOnAdInterstitialFailedToLoad(const std::string& message) {
  log::info("HandleFailedToReceiveAd event received with message: " + message);
}

void AdServiceController::HandleOnInterstitialAdOpened() { log::info("HandleAdOpened event received"); }

void AdServiceController::HandleOnInterstitialAdClosed() { log::info("HandleAdClosed event received"); }

void AdServiceController::HandleOnInterstitialAdLeavingApplication() {
  log::info("HandleAdLeavingApplication event received");
}

// --- rewarded events -------------------------------------------------------------------------

void AdServiceController::HandleRewardedAdLoaded() {
  log::info("HandleRewardedAdLoaded event received");
  // Only a successful load resets the delay, so the next run of failures starts again from the
  // shortest wait.
  retryDelay_ = kFirstRetrySeconds;
}

void AdServiceController::HandleRewardedAdFailedToLoad(const std::string& message) {
  log::info("HandleRewardedAdFailedToLoad event received with message: " + message);
  // One retry at a time: a second failure during the wait neither starts another routine nor
  // doubles the delay.
  if (retryPending_) return;
  retryPending_ = true;
  // The current delay goes to the routine first and is doubled afterwards for the next failure.
  // Failures in a row therefore wait 5, 10, 20, 40 and then 60 seconds, since 80 is cut to the
  // maximum, and stay at 60.
  retry_ = startRoutine(RetryRewardedLoad(retryDelay_));
  retryDelay_ = std::min(retryDelay_ * 2, kLongestRetrySeconds);
}

void AdServiceController::HandleRewardedAdOpening() { log::info("HandleRewardedAdOpening event received"); }

void AdServiceController::HandleRewardedAdFailedToShow(const std::string& message) {
  log::info("HandleRewardedAdFailedToShow event received with message: " + message);
  if (fail) fail();
}

void AdServiceController::HandleUserEarnedReward(const ads::Reward& reward) {
  log::info("HandleRewardedAdRewarded event received for " + amountText(reward.amount) + " " + reward.type);
  if (complete) complete();
}

// Runs for a video closed early as well as one watched to the end. The load it starts also cancels
// a waiting retry.
void AdServiceController::HandleRewardedAdClosed() { CreateAndLoadRewardedAd(); }

}  // namespace fc
