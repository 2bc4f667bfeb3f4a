#pragma once
// The three ad kinds of the simulated network: banner, interstitial and rewarded video.
//
// Ads are shared objects made with create(); the game attaches handlers (plain function
// fields, one per event) and then loads. Every event reaches its handler from the event pump
// (ad_network.h) on a later frame. A handler left empty ignores its event.
//
// Full-screen ads (interstitial, rewarded) pass through: Idle → Loading → Loaded or
// FailedToLoad; a loaded one shows (Showing: opening, then the presenter's reports) and ends
// Closed. An ad object is spent once closed; load a new one for the next show. A rewarded
// video that fails to show stays Loaded (the network may manage it on the next try); showing
// one that is not loaded fails to show with "Ad is not ready". Interstitials never fail to
// show: one that is not loaded simply does not open (one warning).
// Banners load (and may load again to refresh); a loaded banner is "clicked" with click(),
// the simulation's stand-in for the player tapping it: opening, leaving the application,
// closed. Nothing is drawn for a banner.
// Main thread, inside a running engine.
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/ad_network.h"
#include "platform/ads/ad_presenter.h"

namespace fc::ads {

/// Banner size in density-independent pixels.
struct AdSize {
  int width = 320;
  int height = 50;
  /// The standard banner.
  static constexpr AdSize banner() { return {320, 50}; }
};

enum class AdPosition { Top, Bottom };

enum class AdState { Idle, Loading, Loaded, FailedToLoad, Showing, Closed };

using MessageHandler = std::function<void(const std::string& message)>;

class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  static std::shared_ptr<BannerView> create(std::string unitId, AdSize size, AdPosition position);

  std::function<void()> onAdLoaded;
  MessageHandler onAdFailedToLoad;
  std::function<void()> onAdOpening;
  std::function<void()> onAdClosed;
  std::function<void()> onAdLeavingApplication;

  /// Loads (or refreshes) the banner; ignored while a load is on its way.
  void loadAd(const AdRequest& request);
  bool isLoaded() const { return loaded_; }
  bool isLoading() const { return loading_; }
  /// The player taps the loaded banner (no effect on one that is not loaded).
  void click();
  /// Takes the banner away: no further events.
  void destroy();

  const std::string& unitId() const { return unitId_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }

 private:
  BannerView(std::string unitId, AdSize size, AdPosition position);
  std::string unitId_;
  AdSize size_;
  AdPosition position_;
  bool loading_ = false;
  bool loaded_ = false;
  bool destroyed_ = false;
};

/// Common load-and-show behaviour of interstitials and rewarded videos.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  virtual ~FullScreenAd() = default;

  std::function<void()> onAdLoaded;
  MessageHandler onAdFailedToLoad;
  std::function<void()> onAdOpening;
  std::function<void()> onAdClosed;

  /// Starts loading; only an Idle ad (or one whose load failed) loads, others warn once.
  void loadAd(const AdRequest& request);
  bool isLoaded() const { return state_ == AdState::Loaded; }
  /// Shows a loaded ad; the other cases are in the comment at the top of this file.
  void show();
  AdState state() const { return state_; }
  const std::string& unitId() const { return unitId_; }
  virtual AdFormat format() const = 0;

 protected:
  explicit FullScreenAd(std::string unitId) : unitId_(std::move(unitId)) {}
  /// The ad could not be shown (event delivery time).
  virtual void failedToShow(const std::string& message) = 0;
  virtual void earned(const Reward& reward) {}
  virtual void leftApplication() {}

 private:
  void open();
  std::string unitId_;
  AdState state_ = AdState::Idle;
};

class InterstitialAd final : public FullScreenAd {
 public:
  static std::shared_ptr<InterstitialAd> create(std::string unitId);

  std::function<void()> onAdLeavingApplication;

  AdFormat format() const override { return AdFormat::Interstitial; }

 private:
  explicit InterstitialAd(std::string unitId) : FullScreenAd(std::move(unitId)) {}
  void failedToShow(const std::string& message) override;
  void leftApplication() override;
};

class RewardedAd final : public FullScreenAd {
 public:
  static std::shared_ptr<RewardedAd> create(std::string unitId);

  MessageHandler onAdFailedToShow;
  std::function<void(const Reward& reward)> onUserEarnedReward;

  AdFormat format() const override { return AdFormat::Rewarded; }

 private:
  explicit RewardedAd(std::string unitId) : FullScreenAd(std::move(unitId)) {}
  void failedToShow(const std::string& message) override;
  void earned(const Reward& reward) override;
};

}  // namespace fc::ads
