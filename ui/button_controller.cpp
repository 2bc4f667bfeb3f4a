/*
 * Turns pointer events on a button into feedback. Press and release both pick their target through
 * the same choice and hand it to ScaleUpdate, while a click only runs the callback. A locked press
 * takes another path: a tween of one float from 0 to 1 moves the object's local x through
 * shakeOffset, with the tween id and rest place kept between presses.
 */
#include "ui/button_controller.h"

#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"
#include "platform/tween/tween_system.h"
#include "ui/audio_manager.h"
#include "ui/ui_animations.h"

namespace fc {

FC_REGISTER_COMPONENT(ButtonController) {
  type.base<BaseButtonController>()
      .field("scaleTo", &ButtonController::scaleTo)
      .field("scaleOffset", &ButtonController::scaleOffset)
      .field("scaleWhenClick", &ButtonController::scaleWhenClick)
      .field("scaleChildWhenClick", &ButtonController::scaleChildWhenClick)
      .field("childToScale", &ButtonController::childToScale)
      .field("shakeWhenLocked", &ButtonController::shakeWhenLocked)
      .field("lockedSound", &ButtonController::lockedSound);
}

BehaviorController* ButtonController::scaleTarget() {
  if (scaleWhenClick) return this;
  if (scaleChildWhenClick) return childToScale.get();
  return nullptr;
}

void ButtonController::onPointerDown(const PointerEvent&) {
  if (BehaviorController* target = scaleTarget()) target->ScaleUpdate(scaleTo / scaleOffset);
}

void ButtonController::onPointerUp(const PointerEvent&) {
  if (BehaviorController* target = scaleTarget()) target->ScaleUpdate(scaleTo);
}

void ButtonController::onPointerClick(const PointerEvent&) {
  if (callBackClick) callBackClick();
}

// The swing shrinks linearly while the sine makes its cycles. At t = 1/16 the sine is at its first
// peak, so the offset is 20 * 0.9375 = 18.75 units; at t = 1 the factor 1 - t is 0, which ends the
// shake on the rest place.
float ButtonController::shakeOffset(float t) {
  constexpr float kTwoPi = 6.2831853f;
  return kShakePixels * (1.0f - t) * std::sin(kTwoPi * kShakeSwings * t);
}

void ButtonController::onLockedPress(const PointerEvent&) {
  if (!shakeWhenLocked) return;
  if (!lockedSound.empty())
    if (AudioManager* audio = AudioManager::instance.get()) audio->Play(lockedSound);
  // A press during a shake starts it again from the same rest place, never from mid-swing.
  if (tweens().isRunning(shake_)) tweens().cancel(shake_);
  else shakeRestX_ = object().localPosition().x;
  // The step may run after the component is gone, so it holds a handle and tests it.
  Handle<ButtonController> self(this);
  shake_ = tweens()
               .tweenFloat(0.0f, 1.0f, kShakeSeconds,
                           [self](float t) {
                             if (!self) return;
                             // The position is read afresh and only x replaced, so a change to y
                             // or z during the shake is kept.
                             glm::vec3 p = self->object().localPosition();
                             p.x = self->shakeRestX_ + shakeOffset(t);
                             self->object().setLocalPosition(p);
                           },
                           Handle<Component>(this))
               .ease(Ease::Linear)
               .id();
}

}  // namespace fc
