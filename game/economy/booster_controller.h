#pragma once
// BoosterController: a video offer button (squad or double speed) that slides onto the screen
// now and then with a draining time bar.
//
// Cycle: wait `timeshow` seconds (150 more in the level at build index 1); slide in
// (kSlideDistance units to the left in the parent's space, kSlideSeconds); drain `filter`
// from full to empty over kOnScreenSeconds; slide back out, refill the bar, wait
// kAwaySeconds and slide in again. A granted reward calls ButtonOut(60): the drain stops, the
// button slides out and returns after 60 s. A grant that arrives when the button is already
// out (its bar ran out while the video played) does not slide it again; it only starts the
// wait over with the new length. Times are seconds of scaled game time; the slides use the
// tween facility's default ease.
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"

namespace fc {

class BoosterController : public Component {
 public:
  static constexpr float kSlideDistance = 280.0f;  ///< parent-local units
  static constexpr float kSlideSeconds = 1.0f;
  static constexpr float kOnScreenSeconds = 10.0f;  ///< the drain of the bar
  static constexpr float kAwaySeconds = 30.0f;      ///< after an offer nobody took
  static constexpr float kFirstLevelExtra = 150.0f; ///< added to timeshow at build index 1

  Handle<Image> filter;  ///< the time bar (fill 0..1)
  float timeshow = 0;    ///< seconds before the first slide-in (level content)

  void onStart() override;

  /// Waits `time` seconds, then ButtonIn().
  TimedRoutine ReShowCount(float time);
  /// Starts ReShowCount(time) beside whatever wait is running.
  void ReShow(float time);
  /// Slides in, then Cooldown(kOnScreenSeconds). Does nothing while the button is in.
  void ButtonIn();
  /// Drains the bar over `time` seconds, then ButtonOut(kAwaySeconds).
  void Cooldown(float time);
  /// Stops the drain, slides out, refills the bar and waits `time` seconds before the next
  /// slide-in; on a button that is already out it only restarts the wait with `time`.
  void ButtonOut(float time);

  /// In, or on its way in (from the start of the slide-in to the start of the slide-out).
  bool isIn() const { return phase_ == Phase::SlidingIn || phase_ == Phase::In; }

 private:
  enum class Phase { Away, SlidingIn, In, SlidingOut };
  void startWait(float time);

  Phase phase_ = Phase::Away;
  glm::vec3 inPosition_{0.0f};  // where the slide-in ends
  TweenId slide_;
  TweenId drain_;
  RoutineId wait_;
  float outWait_ = 0;  // the wait that starts when the slide-out ends
};

}  // namespace fc
