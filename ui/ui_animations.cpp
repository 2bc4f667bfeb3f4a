/*
 * Plays a widget's looping and one-shot animations in two styles. Bobbing and pulsing chain
 * tweens: each completion starts the next leg, and goingDown, which both share, picks its
 * direction. Shaking, popping, panel sliding and fill changes are routines that alternate waits
 * with tweens or small steps. onEnable starts at most one loop from the scene flags, while
 * onDisable stops the recorded tween, restores scaleToPos and stops the routines, so that enabling
 * the object again starts its loop afresh.
 */
#include "ui/ui_animations.h"

#include <functional>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/image.h"

namespace fc {

FC_REGISTER_COMPONENT(UIAnimations) {
  type.base<BehaviorController>()
      .field("scaleUpBigDur", &UIAnimations::scaleUpBigDur)
      .field("scaleDownToDesiredScaleDur", &UIAnimations::scaleDownToDesiredScaleDur)
      .field("scaleOffset", &UIAnimations::scaleOffset)
      .field("goingDown", &UIAnimations::goingDown)
      .field("scaleToPos", &UIAnimations::scaleToPos)
      .field("isMovingUpAndDownAtStart", &UIAnimations::isMovingUpAndDownAtStart)
      .field("isShakingAtStart", &UIAnimations::isShakingAtStart)
      .field("shakeStrength", &UIAnimations::shakeStrength)
      .field("shakeVibrato", &UIAnimations::shakeVibrato)
      .field("isPopping", &UIAnimations::isPopping)
      .field("isScalingUpAndDown", &UIAnimations::isScalingUpAndDown)
      .field("isFillReducing", &UIAnimations::isFillReducing)
      .field("isFillAdding", &UIAnimations::isFillAdding)
      .field("isFillChangeColor", &UIAnimations::isFillChangeColor)
      .field("fillTime", &UIAnimations::fillTime)
      .field("isAutoMoveX", &UIAnimations::isAutoMoveX)
      .field("posTo", &UIAnimations::posTo)
      .field("cooldownShowUp", &UIAnimations::cooldownShowUp)
      .field("fillProgress", &UIAnimations::fillProgress)
      .field("currentImg", &UIAnimations::currentImg)
      .field("firstPos", &UIAnimations::firstPos)
      .field("originalColor", &UIAnimations::originalColor)
      .field("midColor", &UIAnimations::midColor)
      .field("lowColor", &UIAnimations::lowColor)
      .method("MoveUpAndDown", &UIAnimations::MoveUpAndDown)
      .method("MoveArrowDialougeUpAndDown", &UIAnimations::MoveArrowDialougeUpAndDown)
      .method("Shake", &UIAnimations::Shake)
      .method("RepeatedlyPopping", &UIAnimations::RepeatedlyPopping)
      .method("StopPopping", &UIAnimations::StopPopping)
      .method("scalingToShow", static_cast<void (UIAnimations::*)()>(&UIAnimations::scalingToShow))
      .method("scalingToHide", &UIAnimations::scalingToHide)
      .method("scalingToShowWithoutBounce", &UIAnimations::scalingToShowWithoutBounce)
      .method("scalingUpAndDown", &UIAnimations::scalingUpAndDown)
      .method("MoveShowUpOnceInAwhile", &UIAnimations::MoveShowUpOnceInAwhile)
      .method("IdleClickButtonAnim", &UIAnimations::IdleClickButtonAnim)
      .method("IdleClickButtonAnimV2", &UIAnimations::IdleClickButtonAnimV2)
      .method("SlowlyReduceFillProgress", &UIAnimations::SlowlyReduceFillProgress)
      .method("SlowlyAddFillProgress", &UIAnimations::SlowlyAddFillProgress);
}

namespace {
constexpr float kFloatRise = 200.0f;           // reference units the click effect rises
constexpr float kFloatSeconds = 0.5f;          // real time
constexpr float kFadeSeconds = 0.8f;
constexpr float kEffectLifetime = 1.2f;
constexpr float kShakeSeconds = 0.5f;
constexpr float kShakeRandomness = 66.0f;
constexpr float kShakeGap = 1.25f;
constexpr float kDrainStep = 0.005f;           // 200 steps per full drain
constexpr float kFillStep = 0.0025f;           // 400 steps per full fill
constexpr float kSlideSeconds = 0.8f;
}  // namespace

// --- lifecycle -----------------------------------------------------------------------------

void UIAnimations::onCreate() {
  // originalColor has to be read before FillColorInteract runs, because that call may already
  // repaint the image for a low starting fill.
  if (isFillReducing || isFillAdding) {
    currentImg = object().getComponent<Image>();
    if (currentImg) originalColor = currentImg->color();
    FillColorInteract(currentImg.get());
  }
}

void UIAnimations::onStart() {
  if (isAutoMoveX) MoveShowUpOnceInAwhile();
}

// The flags are ranked and only the first one set takes effect: with both isPopping and
// isFillReducing set, the object pops and no drain is started here.
void UIAnimations::onEnable() {
  if (isMovingUpAndDownAtStart) MoveUpAndDown(16);
  else if (isShakingAtStart) Shake();
  else if (isPopping) popping = startRoutine(DoublePop());
  else if (isFillReducing) SlowlyReduceFillProgress();
  else if (isFillAdding) SlowlyAddFillProgress();
  else if (isScalingUpAndDown) scalingUpAndDown();
}

void UIAnimations::onDisable() {
  // The snap is applied directly: as a zero-length tween recorded in `id` it would be
  // cancelled by the StopMove right after it, before it ever ran.
  StopMove();
  // StopMove comes first so that no recorded scale tween writes over this value. Cancelling runs
  // no completion, so it also breaks the bobbing chain, whose next leg starts only from one.
  object().setLocalScale(scaleToPos);
  stopAllRoutines();
}

// --- moves ---------------------------------------------------------------------------------

void UIAnimations::moveTo(glm::vec3 posMoveTo, float moveDur) { MoveUpdateToPos(posMoveTo, moveDur, Action{}); }

// Plays a first, shorter leg and then hands over to the endless 40-unit legs. Starting upwards
// from y = 0 with an offset of 16, the object goes to 16, down to -24, back to 16 and so on.
// Setting the flag makes the next onEnable resume the motion.
void UIAnimations::MoveUpAndDown(float moveOffset) {
  isMovingUpAndDownAtStart = true;
  const glm::vec3 to = object().localPosition() + glm::vec3(0, goingDown ? -moveOffset : moveOffset, 0);
  Handle<UIAnimations> self(this);
  MoveUpdateToPos(to, 0.49f, [self] {
    if (self) self->MoveArrowDialougeUpAndDown();
  });
  goingDown = !goingDown;
}

// Each leg is measured from where the object stands when it begins, so the swing keeps its place
// only if every leg runs to its end before the next one starts.
void UIAnimations::MoveArrowDialougeUpAndDown() {
  const glm::vec3 to = object().localPosition() + glm::vec3(0, goingDown ? -40.0f : 40.0f, 0);
  Handle<UIAnimations> self(this);
  MoveUpdateToPos(to, 0.5f, [self] {
    if (self) self->MoveArrowDialougeUpAndDown();
  });
  goingDown = !goingDown;
}

// --- shake and pops ------------------------------------------------------------------------

void UIAnimations::Shake() {
  if (object().activeInHierarchy()) startRoutine(ShakeLoop());
}

TimedRoutine UIAnimations::ShakeLoop() {
  if (!object().activeInHierarchy()) co_return;
  // The two waits put 2.5 s between the starts of two shakes, and the first comes 1.25 s after the
  // routine begins.
  while (true) {
    co_await Seconds{kShakeGap};
    // The tween system counts vibrato per second; ours is per shake.
    tweens().shakeRotation(&object(), kShakeSeconds, shakeStrength, shakeVibrato / kShakeSeconds, kShakeRandomness,
                           true);
    // Leaves the loop once the object is hidden; Shake has to be called again to restart it.
    if (!object().activeInHierarchy()) break;
    co_await Seconds{kShakeGap};
  }
}

void UIAnimations::RepeatedlyPopping() {
  // Keeps the popping alive across a disable, since onEnable reads this flag.
  isPopping = true;
  popping = startRoutine(DoublePop());
}

void UIAnimations::StopPopping() {
  isPopping = false;
  // Ends only the DoublePop loop. A ShrinkBack already under way still runs, so the object settles
  // at its rest scale.
  stopRoutine(popping);
}

// Pops come in pairs: at 2.0 s and 2.35 s, then at 4.35 s and 4.7 s, and so on until the routine
// is stopped.
TimedRoutine UIAnimations::DoublePop() {
  co_await Seconds{2.0f};
  while (true) {
    scalingToShow(0.9f);
    co_await Seconds{0.35f};
    scalingToShow(0.9f);
    co_await Seconds{2.0f};
  }
}

// --- scaling -------------------------------------------------------------------------------

void UIAnimations::scalingToShow() { scalingToShow(0.75f); }

// Grows past the rest scale and lets ShrinkBack bring it down. A smaller divisor overshoots more:
// 0.75 grows to about 1.33 times scaleToPos, 0.9 to about 1.11 times.
void UIAnimations::scalingToShow(float divisor) {
  ScaleUpdate(scaleToPos / divisor, scaleUpBigDur);
  if (object().activeInHierarchy()) startRoutine(ShrinkBack());
}

void UIAnimations::scalingToShow(bool startAtZero, float divisor) {
  // Must come before the scale request, which starts from the current scale.
  if (startAtZero) object().setLocalScale(glm::vec3(0.0f));
  scalingToShow(divisor);
}

TimedRoutine UIAnimations::ShrinkBack() {
  if (object().activeInHierarchy()) {
    // Waits as long as the growth lasts. The ScaleUpdate that follows cancels whatever is left of
    // the growth, because both record the same id.
    co_await Seconds{scaleUpBigDur};
    ScaleUpdate(scaleToPos, scaleDownToDesiredScaleDur);
  } else {
    ScaleUpdate(scaleToPos, 0.0f);
  }
}

// Only the scale changes; the object stays active at size zero.
void UIAnimations::scalingToHide() { ScaleUpdate(glm::vec3(0.0f), scaleDownToDesiredScaleDur); }

void UIAnimations::scalingToShowWithoutBounce() { ScaleUpdate(scaleToPos, scaleUpBigDur); }

// Swings between scaleToPos.x and scaleToPos.x / scaleOffset, using x alone for a uniform scale.
// With values of 1 and 0.8, it grows to 1.25 over scaleUpBigDur and returns to 1 over
// scaleDownToDesiredScaleDur.
void UIAnimations::scalingUpAndDown() {
  const float to = goingDown ? scaleToPos.x : scaleToPos.x / scaleOffset;
  const float seconds = goingDown ? scaleDownToDesiredScaleDur : scaleUpBigDur;
  Handle<UIAnimations> self(this);
  tweens().scale(&object(), to, seconds).onComplete([self] {
    if (self) self->scalingUpAndDown();
  });
  goingDown = !goingDown;
}

// --- sliding panel -------------------------------------------------------------------------

void UIAnimations::MoveShowUpOnceInAwhile() {
  // Taken before the routine starts, because SlidePanel returns the panel to this x each time.
  firstPos = object().localPosition().x;
  startRoutine(SlidePanel());
}

TimedRoutine UIAnimations::SlidePanel() {
  co_await Seconds{cooldownShowUp};
  while (true) {
    if (fillProgress) fillProgress->setFillAmount(1.0f);
    tweens().moveLocalX(&object(), posTo, kSlideSeconds);
    // The wait counts from the start of the slide, not its end: with fillTime = 5 the panel
    // travels for 0.8 s and rests at posTo for about 4.2 s. The cooldown likewise includes the
    // slide back.
    co_await Seconds{fillTime};
    tweens().moveLocalX(&object(), firstPos, kSlideSeconds);
    co_await Seconds{cooldownShowUp};
  }
}

// --- click effect --------------------------------------------------------------------------

void UIAnimations::fadeOut(SceneObject& target) {
  Image* image = target.getComponent<Image>();
  if (!image) return;
  Handle<Image> h(image);
  // The end colour is transparent white, so a tinted image drifts towards white as it fades.
  tweens().tweenValue(
      h, [h] { return h->color(); }, [h](glm::vec4 c) { h->setColor(c); }, glm::vec4(1, 1, 1, 0), kFadeSeconds);
}

void UIAnimations::IdleClickButtonAnim() {
  object().setLocalScale({1.35f, 1.35f, 1.0f});
  MoveUpdateToPos(object().localPosition() + glm::vec3(0, kFloatRise, 0), kFloatSeconds, Action{});
  fadeOut(object());
  // The delay outlasts both the 0.5 s rise and the 0.8 s fade. The object itself is destroyed, so
  // this effect can play only once on it.
  engine().destroy(&object(), kEffectLifetime);
}

// Plays the rise and fade on a copy, so the original stays in place and can be clicked again.
void UIAnimations::IdleClickButtonAnimV2() {
  SceneObject& self = object();
  SceneObject* copy = engine().instantiate(self, self.position(), self.rotation(), self.parent());
  copy->setLocalScale({1.1f, 1.1f, 1.0f});
  // The copy floats over its neighbours for 1.2 s; it must not swallow their taps.
  std::function<void(SceneObject&)> passThrough = [&](SceneObject& o) {
    for (Image* img : o.getComponents<Image>()) img->setRaycastTarget(false);
    for (int i = 0; i < o.childCount(); ++i) passThrough(*o.child(i));
  };
  passThrough(*copy);
  // The target comes from the original's local position, which also suits the copy because both
  // have the same parent.
  const glm::vec3 to = self.localPosition() + glm::vec3(0, kFloatRise, 0);
  if (auto* anim = copy->getComponent<UIAnimations>()) anim->MoveUpdateToPos(to, kFloatSeconds, Action{});
  fadeOut(*copy);
  engine().destroy(copy, kEffectLifetime);
}

// --- fill bar ------------------------------------------------------------------------------

void UIAnimations::SlowlyReduceFillProgress() {
  log::info("A");
  startRoutine(DrainFill());
}

void UIAnimations::SlowlyAddFillProgress() {
  log::info("B");
  // Lets onEnable start the filling again after a disable, provided no flag ranked before it is
  // set.
  isFillAdding = true;
  startRoutine(AddFill());
}

// Takes 0.005 off every fillTime / 200 seconds, so a full bar drains in about fillTime: with
// fillTime = 10, one step every 0.05 s. The loop has no exit of its own and ends when onDisable
// stops the routines.
TimedRoutine UIAnimations::DrainFill() {
  while (true) {
    // The image is looked up again on each pass, so the loop idles while currentImg is unset and
    // follows it if it changes.
    if (Image* img = currentImg.get(); img && img->fillAmount() != 0.0f) {
      img->setFillAmount(img->fillAmount() - kDrainStep);
      FillColorInteract(img);
    }
    co_await Seconds{fillTime / 200.0f};
  }
}

// The counterpart of DrainFill with steps half as large and twice as frequent: at fillTime = 10 it
// adds 0.0025 every 0.025 s.
TimedRoutine UIAnimations::AddFill() {
  while (true) {
    if (Image* img = currentImg.get(); img && img->fillAmount() != 1.0f) {
      img->setFillAmount(img->fillAmount() + kFillStep);
      FillColorInteract(img);
    }
    co_await Seconds{fillTime / 400.0f};
  }
}

void UIAnimations::FillColorInteract(Image* targetImg) {
  if (!isFillChangeColor || !targetImg) return;
  const float fill = targetImg->fillAmount();
  // Both limits are strict: a fill of exactly 0.5 already shows midColor, and anything from 0.3
  // down would show lowColor.
  targetImg->setColor(fill > 0.5f ? originalColor : fill > 0.3f ? midColor : lowColor);
}

void UIAnimations::SetFillAmountAndFillColor(float offset, float condition) {
  Image* img = currentImg.get();
  if (!img || img->fillAmount() < condition) return;
  img->setFillAmount(img->fillAmount() + offset);
  FillColorInteract(img);
}

}  // namespace fc
