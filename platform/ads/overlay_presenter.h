#pragma once
// OverlayPresenter: plays simulated full-screen ads as an on-screen overlay (the desktop
// front end installs it; headless runs keep the self-playing presenter).
//
// Each ad gets its own screen-space canvas, drawn above every other one (sortOrder
// kOverlaySortOrder) and kept across scene loads while it shows: a dark full-screen shade,
// a title, a countdown ("Reward in 3…" for a rewarded video, "Ad ends in 3…" for an
// interstitial) and a close button in the top-right corner. The shade catches the pointer,
// so no widget under it gets a press or a click while the ad shows. Watched to the end
// (kOverlaySeconds of real time) a rewarded video earns its reward and closes; the close
// button closes at once, before the reward. The overlay goes when the ad closes.
#include <memory>

#include "platform/ads/ad_presenter.h"
#include "platform/core/component.h"
#include "platform/ui/text.h"

namespace fc::ads {

inline constexpr int kOverlaySortOrder = 32000;
/// Real seconds an overlay ad runs before it ends by itself.
inline constexpr float kOverlaySeconds = 3.0f;

class OverlayPresenter : public AdPresenter {
 public:
  /// Builds the overlay in the current engine (root object "AdOverlay").
  void present(std::shared_ptr<AdPlayback> playback) override;
};

/// The component on an overlay's root: runs the countdown and closes the ad.
class AdOverlay : public Component {
 public:
  /// The ad this overlay plays, and the label of its countdown.
  void attach(std::shared_ptr<AdPlayback> playback, Handle<Text> countdown);
  /// Close button: the ad closes now (a rewarded video before its end earns nothing).
  void Close();
  /// Real seconds left of the countdown.
  float secondsLeft() const;

  void onFrame() override;

 private:
  void finish();
  void refreshLabel();

  std::shared_ptr<AdPlayback> playback_;
  Handle<Text> countdown_;
  double startedAt_ = 0;
};

}  // namespace fc::ads
