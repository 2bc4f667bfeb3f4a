/*
 * Runs banners, interstitials and rewarded videos as state changes driven by posted events: a load
 * draws its outcome at once but reports it after the delay, and a show opens the ad on a later
 * frame and hands it to the presenter. The presenter's reports are posted in turn, and the closed
 * one ends the ad. Posted events hold a shared pointer to their ad, so ads must be owned by a
 * shared_ptr.
 */
#include "platform/ads/ad_views.h"

#include "platform/core/log.h"

namespace fc::ads {
namespace {

// Handlers may replace themselves (or drop the ad) while they run: call a copy.
template <class F, class... Args>
void fire(const F& handler, const Args&... args) {
  F copy = handler;
  if (copy) copy(args...);
}

const char* kNotReady = "Ad is not ready";
const char* kShowFailed = "Ad failed to show";

}  // namespace

// --- banner ------------------------------------------------------------------------------------

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position)
    : unitId_(std::move(unitId)), size_(size), position_(position) {}

std::shared_ptr<BannerView> BannerView::create(std::string unitId, AdSize size, AdPosition position) {
  return std::shared_ptr<BannerView>(new BannerView(std::move(unitId), size, position));
}

void BannerView::loadAd(const AdRequest&) {
  // Only one load runs at a time, but a loaded banner may load again, and it stays loaded if that
  // attempt fails.
  if (destroyed_ || loading_) return;
  loading_ = true;
  const bool fails = detail::drawLoadFailure();
  const std::string message = fails ? detail::loadFailureMessage() : std::string();
  post(loadDelay(), [self = shared_from_this(), fails, message] {
    // destroy() may have been called during the delay; the load then ends without an event.
    if (self->destroyed_) return;
    self->loading_ = false;
    if (fails) {
      fire(self->onAdFailedToLoad, message);
    } else {
      self->loaded_ = true;
      fire(self->onAdLoaded);
    }
  });
}

void BannerView::click() {
  if (destroyed_ || !loaded_) return;
  auto self = shared_from_this();
  post(0, [self] {
    if (self->destroyed_) return;
    fire(self->onAdOpening);
    fire(self->onAdLeavingApplication);
    fire(self->onAdClosed);
  });
}

void BannerView::destroy() {
  destroyed_ = true;
  loaded_ = loading_ = false;
}

// --- full-screen ads -----------------------------------------------------------------------------

void FullScreenAd::loadAd(const AdRequest&) {
  // Only a failed load can be retried on the same object; after showing, the state ends at Closed,
  // so another ad needs a new object.
  if (state_ != AdState::Idle && state_ != AdState::FailedToLoad) {
    log::warn("ads: load of unit '" + unitId_ + "' ignored; expected a new ad (this one is already loading, " +
              "loaded or spent)");
    return;
  }
  state_ = AdState::Loading;
  const bool fails = detail::drawLoadFailure();
  const std::string message = fails ? detail::loadFailureMessage() : std::string();
  post(loadDelay(), [self = shared_from_this(), fails, message] {
    if (fails) {
      self->state_ = AdState::FailedToLoad;
      fire(self->onAdFailedToLoad, message);
    } else {
      self->state_ = AdState::Loaded;
      fire(self->onAdLoaded);
    }
  });
}

void FullScreenAd::show() {
  auto self = shared_from_this();
  if (state_ != AdState::Loaded) {
    post(0, [self] { self->failedToShow(kNotReady); });
    return;
  }
  // Showing from here on, even for a show that will fail: a second show in the meantime
  // must not find the ad loaded and run it twice.
  state_ = AdState::Showing;
  // Interstitials stop at the format test, so they neither draw nor use up a forced failure.
  if (format() == AdFormat::Rewarded && detail::drawShowFailure()) {
    post(0, [self] {
      // Loaded again, so the game can retry this ad without a new load.
      self->state_ = AdState::Loaded;
      self->failedToShow(kShowFailed);
    });
    return;
  }
  post(0, [self] { self->open(); });
}

void FullScreenAd::open() {
  // Counted before the handler runs, so fullScreenAdShowing() is already true inside onAdOpening.
  detail::countShowing(+1);
  fire(onAdOpening);
  auto self = shared_from_this();
  AdPlayback::Reports reports;
  // Posting lets a presenter report from inside present(), and reports made together keep their
  // order, such as earned and then closed.
  reports.earned = [self](const Reward& reward) { post(0, [self, reward] { self->earned(reward); }); };
  reports.leftApplication = [self] { post(0, [self] { self->leftApplication(); }); };
  reports.closed = [self] {
    post(0, [self] {
      // State and count change first, so an onAdClosed handler finds the ad closed and no longer
      // counted.
      self->state_ = AdState::Closed;
      detail::countShowing(-1);
      fire(self->onAdClosed);
    });
  };
  presenter().present(std::make_shared<AdPlayback>(format(), simulatedReward(), std::move(reports)));
}

std::shared_ptr<InterstitialAd> InterstitialAd::create(std::string unitId) {
  return std::shared_ptr<InterstitialAd>(new InterstitialAd(std::move(unitId)));
}

// An interstitial only logs the failure, while a rewarded ad fires onAdFailedToShow.
void InterstitialAd::failedToShow(const std::string& message) {
  log::warn("ads: interstitial of unit '" + unitId() + "' not shown (" + message + "); expected a loaded ad");
}

void InterstitialAd::leftApplication() { fire(onAdLeavingApplication); }

std::shared_ptr<RewardedAd> RewardedAd::create(std::string unitId) {
  return std::shared_ptr<RewardedAd>(new RewardedAd(std::move(unitId)));
}

void RewardedAd::failedToShow(const std::string& message) { fire(onAdFailedToShow, message); }

void RewardedAd::earned(const Reward& reward) { fire(onUserEarnedReward, reward); }

}  // namespace fc::ads
