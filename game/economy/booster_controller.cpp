/*
 * Runs a video offer as a loop of four phases: away, sliding in, on screen with a draining bar,
 * sliding out. Each step is started by the completion of the one before, and `phase_` decides what
 * a call from outside, such as a granted reward, may still change. The ids of the current wait,
 * slide and drain are kept so that they can be cancelled.
 */
#include "game/economy/booster_controller.h"

#include "game/level/level_links.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/tween/tween_system.h"

namespace fc {

FC_REGISTER_COMPONENT(BoosterController) {
  type.field("filter", &BoosterController::filter)
      .field("timeshow", &BoosterController::timeshow)
      .method("ReShow", &BoosterController::ReShow)
      .method("ButtonIn", &BoosterController::ButtonIn)
      .method("Cooldown", &BoosterController::Cooldown)
      .method("ButtonOut", &BoosterController::ButtonOut);
}

void BoosterController::onStart() {
  if (!filter) log::warn("BoosterController on '" + object().path() + "': filter is not set; expected the offer's time bar");
  const Scene* scene = engine().activeScene();
  const bool firstLevel = scene && scene->buildIndex() == 1;
  startWait(firstLevel ? timeshow + kFirstLevelExtra : timeshow);
}

TimedRoutine BoosterController::ReShowCount(float time) {
  co_await Seconds{time};
  ButtonIn();
}

// The routine's id is not kept, so startWait cannot stop this wait; if it ends while the offer is
// not away, ButtonIn ignores it.
void BoosterController::ReShow(float time) { startRoutine(ReShowCount(time)); }

void BoosterController::startWait(float time) {
  stopRoutine(wait_);
  // An offer put away (the final card) stays away, even when its slide-out ends after that.
  if (!object().activeInHierarchy()) return;
  wait_ = startRoutine(ReShowCount(time));
}

void BoosterController::ButtonIn() {
  if (phase_ != Phase::Away) return;
  phase_ = Phase::SlidingIn;
  playEffect("offer");
  // From a resting x of 500 the slide ends at 220. The end point is stored because ButtonOut works
  // out its own target from it.
  inPosition_ = object().localPosition() - glm::vec3(kSlideDistance, 0, 0);
  slide_ = tweens().moveLocal(&object(), inPosition_, kSlideSeconds).onComplete([self = Handle<BoosterController>(this)] {
    if (!self) return;
    self->phase_ = Phase::In;
    self->Cooldown(kOnScreenSeconds);
  });
}

void BoosterController::Cooldown(float time) {
  auto out = [self = Handle<BoosterController>(this)] {
    if (self) self->ButtonOut(kAwaySeconds);
  };
  Image* bar = filter.get();
  if (!bar) {  // reported at start; the offer still leaves on time
    drain_ = tweens().wait(time, Handle<Component>(this)).onComplete(out);
    return;
  }
  // Drains from whatever fill the bar has now, which is why the slide-out sets it back to 1 for
  // the next round.
  drain_ = tweens()
               .tweenValue(Handle<Component>(bar), [bar] { return bar->fillAmount(); },
                           [bar](float v) { bar->setFillAmount(v); }, 0.0f, time)
               .onComplete(out);
}

void BoosterController::ButtonOut(float time) {
  if (phase_ == Phase::Away) {
    startWait(time);
    return;
  }
  if (phase_ == Phase::SlidingOut) {
    // The slide goes on and only the following wait changes: a grant of 60 s during the slide-out
    // of an expired offer replaces its 30 s.
    outWait_ = time;
    return;
  }
  if (Image* bar = filter.get()) tweens().cancelAll(Handle<Component>(bar));
  tweens().cancel(drain_);
  // A slide-in still under way must not finish (and start a drain) behind the slide-out.
  tweens().cancel(slide_);
  phase_ = Phase::SlidingOut;
  outWait_ = time;
  // Measured from the stored end point, not the current position, so a slide-in cut short halfway
  // still returns to the same place: 220 + 280 = 500.
  slide_ = tweens()
               .moveLocal(&object(), inPosition_ + glm::vec3(kSlideDistance, 0, 0), kSlideSeconds)
               .onComplete([self = Handle<BoosterController>(this)] {
                 if (!self) return;
                 if (Image* bar = self->filter.get()) bar->setFillAmount(1);
                 self->phase_ = Phase::Away;
                 self->startWait(self->outWait_);
               });
}

}  // namespace fc
