/*
 * Passes what the player does with a full-screen ad back to that ad, dropping repeated rewards and
 * closes and whatever comes after closing. It also keeps the installed presenter and a count of
 * the ads on screen.
 */
#include "platform/ads/ad_presenter.h"

namespace fc::ads {
namespace {

std::shared_ptr<AdPresenter>& installed() {
  static std::shared_ptr<AdPresenter> p;
  return p;
}

int& showingCount() {
  static int n = 0;
  return n;
}

}  // namespace

AdPlayback::AdPlayback(AdFormat format, Reward reward, Reports reports)
    : format_(format), reward_(std::move(reward)), reports_(std::move(reports)) {}

void AdPlayback::earnReward() {
  if (format_ != AdFormat::Rewarded || rewardEarned_ || closed_) return;
  rewardEarned_ = true;
  if (reports_.earned) reports_.earned(reward_);
}

void AdPlayback::leaveApplication() {
  if (closed_) return;
  if (reports_.leftApplication) reports_.leftApplication();
}

void AdPlayback::close() {
  if (closed_) return;
  closed_ = true;
  if (reports_.closed) reports_.closed();
}

void HeadlessPresenter::present(std::shared_ptr<AdPlayback> playback) {
  post(kHeadlessWatchSeconds, [playback] {
    // The reward has to come first, since earnReward() does nothing after close(); for an
    // interstitial it does nothing at all.
    playback->earnReward();
    playback->close();
  });
}

void setPresenter(std::shared_ptr<AdPresenter> presenter) { installed() = std::move(presenter); }

AdPresenter& presenter() {
  static HeadlessPresenter headless;
  AdPresenter* p = installed().get();
  return p ? *p : headless;
}

bool fullScreenAdShowing() { return showingCount() > 0; }

namespace detail {
void countShowing(int delta) {
  showingCount() += delta;
  // An ad opened before resetShowing() may still report closing; without the clamp the count would
  // go to -1 and hide the next ad.
  if (showingCount() < 0) showingCount() = 0;
}
void resetShowing() { showingCount() = 0; }
}  // namespace detail

}  // namespace fc::ads
