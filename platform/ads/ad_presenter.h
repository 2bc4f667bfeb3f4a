#pragma once
// How a full-screen ad (interstitial or rewarded video) plays in the simulated network.
//
// When the game shows a loaded ad, the network reports it opening and hands an AdPlayback to
// the installed presenter (from the event pump, never from inside the game's show call). The
// presenter puts the ad in front of the player and reports what the player does through the
// playback: earnReward() once the video has been watched to the end, close() when it leaves
// the screen. Each report becomes the ad's event on a later frame.
//
// The default presenter is headless: the ad plays out on its own after kHeadlessWatchSeconds
// of real time (a rewarded video earns its reward, then closes). The desktop front end
// installs the OverlayPresenter (overlay_presenter.h). Main thread only.
#include <functional>
#include <memory>

#include "platform/ads/ad_network.h"

namespace fc::ads {

enum class AdFormat { Interstitial, Rewarded };

class AdPlayback {
 public:
  /// What the reports do to the ad being shown (set by the ad itself).
  struct Reports {
    std::function<void(const Reward&)> earned;
    std::function<void()> leftApplication;
    std::function<void()> closed;
  };
  AdPlayback(AdFormat format, Reward reward, Reports reports);

  AdFormat format() const { return format_; }
  /// What watching to the end pays (rewarded videos).
  const Reward& reward() const { return reward_; }

  /// The video was watched to the end: the user-earned-reward event. Rewarded videos only,
  /// once, and not after close().
  void earnReward();
  /// The player followed the ad out of the app: the leaving-application event.
  void leaveApplication();
  /// The ad left the screen: the closed event. Once; later reports do nothing.
  void close();

  bool rewardEarned() const { return rewardEarned_; }
  bool closed() const { return closed_; }

 private:
  AdFormat format_;
  Reward reward_;
  Reports reports_;
  bool rewardEarned_ = false;
  bool closed_ = false;
};

class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  /// Puts the ad in front of the player; reports come later through `playback`.
  virtual void present(std::shared_ptr<AdPlayback> playback) = 0;
};

/// Real seconds a headless ad plays before it ends by itself.
inline constexpr float kHeadlessWatchSeconds = 3.0f;

/// Plays every ad to its end after kHeadlessWatchSeconds: reward (if any), then close.
class HeadlessPresenter : public AdPresenter {
 public:
  void present(std::shared_ptr<AdPlayback> playback) override;
};

/// Installs the presenter for every later show; nullptr puts the headless one back.
void setPresenter(std::shared_ptr<AdPresenter> presenter);
AdPresenter& presenter();

/// A full-screen ad is in front of the game now (opened and not yet closed). While one is,
/// taps belong to the ad, not to the game world under it.
bool fullScreenAdShowing();

namespace detail {
void countShowing(int delta);
void resetShowing();
}

}  // namespace fc::ads
