/*
 * Runs a firefighter's entrance and a staged extinguishing sequence in which the end of one
 * movement or shrink tween starts the next stage. While a group shrinks in the two-group sequence,
 * a separate routine switches off its flames and fills the bar on its own timer; the two stay in
 * step because both derive from the same shrink time. Tween callbacks hold handles and check them,
 * since the component may be gone when a tween ends. The entrance and the extinguishing are
 * started separately, and neither checks that the other has run.
 */
#include "game/scene/cannon_script.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "game/crew/crew_steps.h"
#include "game/economy/all_button_script.h"
#include "game/level/all_worker_controller.h"
#include "game/level/level_links.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/image.h"

namespace fc {

FC_REGISTER_COMPONENT(CannonScript) {
  type.field("animator", &CannonScript::animator)
      .field("linhcuuhoa", &CannonScript::linhcuuhoa)
      .field("effect", &CannonScript::effect)
      .field("effectdaplua", &CannonScript::effectdaplua)
      .field("process", &CannonScript::process)
      .field("domlua", &CannonScript::domlua)
      .method("DapLua", &CannonScript::DapLua)
      .method("LuaTat", &CannonScript::LuaTat);
}

namespace {

constexpr const char* kWalk = "be do nho cam 1 tay";
constexpr const char* kSpray = "cam binh cuu hoa";
constexpr const char* kIdle = "idle";
const glm::quat kIdentity{1, 0, 0, 0};

void play(const Handle<AnimationPlayer>& player, const char* state) {
  if (AnimationPlayer* p = player.get()) p->play(state);
}

}  // namespace

// With 5 flames the step is 3 / 6 = 0.5 s, so the last goes out at 2.5 s and the group is gone at
// 3 s. The added 1 also keeps an empty group from dividing by zero.
float CannonScript::FlameInterval(int flames) { return kShrinkSeconds / static_cast<float>(std::max(flames, 0) + 1); }

void CannonScript::onStart() { DapLua(); }

// The sound plays on the audio manager, which outlives this scene: it must not go on spraying.
void CannonScript::onDisable() {
  if (spraying_) stopEffect("water");
  spraying_ = false;
}

SceneObject* CannonScript::firefighter() {
  SceneObject* f = linhcuuhoa.get();
  if (!f && !warnedFirefighter_) {
    warnedFirefighter_ = true;
    log::warn("CannonScript on '" + object().path() + "': linhcuuhoa is not set; expected the firefighter");
  }
  return f;
}

SceneObject* CannonScript::group(int i) {
  SceneObject* g = crew::entryAt(domlua, i);
  if (!g && !warnedGroup_) {
    warnedGroup_ = true;
    log::warn("CannonScript on '" + object().path() + "': domlua has no fire group " + std::to_string(i) +
              "; expected one or two groups");
  }
  return g;
}

// The jet object is set on every call, even when the flag already agrees, so standing by after the
// entrance hides a jet that the scene left active. The sound follows changes only, so repeated
// calls do not start the loop twice.
void CannonScript::setSpraying(bool on) {
  crew::setActive(effect, on);
  if (on == spraying_) return;
  spraying_ = on;
  if (on) playEffect("water");
  else stopEffect("water");
}

void CannonScript::setBar(float fill) {
  if (Image* bar = crew::imageBelow(process, 1)) bar->setFillAmount(fill);
}

// --- entrance ------------------------------------------------------------------------------

void CannonScript::DapLua() {
  play(animator, kWalk);
  SceneObject* f = firefighter();
  if (!f) return;
  Handle<CannonScript> self(this);
  tweens().moveZ(f, f->position().z + kEntranceDistance, kEntranceSeconds).onComplete([self] {
    if (self) self->afterEntrance();
  });
}

void CannonScript::afterEntrance() {
  const AllWorkerController* level = AllWorkerController::Instance;
  if (!level) {
    log::warn("CannonScript on '" + object().path() + "': no AllWorkerController in the scene; the firefighter stands by");
    play(animator, kIdle);
    return;
  }
  // With t1itemcout 10 and t2itemcout 25, an itemrobbed of 24 goes on to the checks below and 25
  // stands by. When the first is not below the second, only an exact match goes on: with both at
  // 10, 10 passes and 9 stands by.
  const bool standBy = level->t1itemcout < level->t2itemcout ? level->itemrobbed >= level->t2itemcout
                                                             : level->itemrobbed != level->t2itemcout;
  if (standBy) {
    play(animator, kIdle);
    setSpraying(false);
    return;
  }
  const SceneObject* first = crew::entryAt(domlua, 0);
  const bool oneFloor = level->t1itemcout == level->t2itemcout;
  if (oneFloor && !(first && first->activeInHierarchy())) {
    play(animator, kIdle);  // the jet is left as it is
    return;
  }
  aimAt(first);
}

void CannonScript::aimAt(const SceneObject* target) {
  play(animator, kSpray);
  if (SceneObject* f = linhcuuhoa.get(); f && target) f->lookAt(target->position());
  setSpraying(true);
}

// --- finale --------------------------------------------------------------------------------

void CannonScript::LuaTat(int i) {
  assert(i >= 0 && "LuaTat takes the index of a fire group in domlua (the crew passes 0)");
  if (i < 0) return;
  // The size is cast before the subtraction because an unsigned size below 2 would wrap to a huge
  // value. Two groups and i = 0 give 0 <= 0, the paired sequence; one group gives 0 <= -1, so the
  // lone shrink below runs.
  if (i <= static_cast<int>(domlua.size()) - 2) {
    startRoutine(TatLua(i));
    return;
  }
  // The last group alone: it shrinks away, with no flame steps, bar or offer.
  SceneObject* g = group(i);
  if (!g) return;
  Handle<CannonScript> self(this);
  ObjectRef groupRef(g);
  tweens().scale(g, glm::vec3(0.0f), kShrinkSeconds).onComplete([self, groupRef] {
    // The group is hidden before the component is checked, so it disappears even if this component
    // is gone.
    crew::setActive(groupRef, false);
    if (!self) return;
    self->setSpraying(false);
    if (SceneObject* f = self->linhcuuhoa.get()) f->setRotation(kIdentity);
    play(self->animator, kIdle);
  });
}

TimedRoutine CannonScript::TatLua(int i) {
  const ObjectRef next = crew::entryAt(domlua, i + 1);
  co_await Until{[next] { return next && next->activeInHierarchy(); }};
  SceneObject* g = group(i);
  if (!g) co_return;
  crew::readySplashes(effectdaplua);  // before the flame steps, not at the first flame
  const ObjectRef groupRef(g);
  startRoutine(Tangtien(FlameInterval(g->childCount()), groupRef));
  Handle<CannonScript> self(this);
  tweens().scale(g, glm::vec3(0.0f), kShrinkSeconds).onComplete([self, i] {
    if (self) self->groupOut(i);
  });
}

void CannonScript::groupOut(int i) {
  crew::setActive(crew::entryAt(domlua, i), false);
  setBar(0);
  setSpraying(false);
  SceneObject* f = firefighter();
  if (!f) return;
  // The position is read before the walk begins, so the turn aims at the walk's end point and both
  // tweens can run at once. The second group starts only from this walk's completion.
  const glm::vec3 at = f->position();
  tweens().lookAt(f, at + glm::vec3(kSideDistance, 0, 0), kTurnSeconds);
  play(animator, kWalk);
  Handle<CannonScript> self(this);
  tweens().moveX(f, at.x + kSideDistance, kSideSeconds).onComplete([self, i] {
    if (self) self->arrivedAtSecondGroup(i);
  });
}

void CannonScript::arrivedAtSecondGroup(int i) {
  play(animator, kSpray);
  SceneObject* next = group(i + 1);
  if (SceneObject* f = linhcuuhoa.get(); f && next) tweens().lookAt(f, next->position(), kAimSeconds);
  setSpraying(true);
  if (!next) return;
  startRoutine(Tangtien(FlameInterval(next->childCount()), next));
  Handle<CannonScript> self(this);
  tweens().scale(next, glm::vec3(0.0f), kShrinkSeconds).onComplete([self, i] {
    if (self) self->finaleOver(i);
  });
}

void CannonScript::finaleOver(int i) {
  setBar(0);
  crew::setActive(crew::entryAt(domlua, i + 1), false);
  setSpraying(false);
  if (SceneObject* f = linhcuuhoa.get()) f->setRotation(kIdentity);
  play(animator, kIdle);
  // Played before the HUD is checked, so the effect is requested even in a scene without one.
  playEffect("clear");
  AllButtonScript* hud = AllButtonScript::Instance;
  if (!hud) {
    log::warn("CannonScript on '" + object().path() + "': no AllButtonScript in the scene; the next-level offer is not shown");
    return;
  }
  hud->ShowLevelCleared();
}

// Flames are switched off, not removed, so child indices stay valid while k advances. The group is
// looked up again after each wait because it may have been destroyed meanwhile. A group with no
// children skips the loop and goes straight to the closing effect.
TimedRoutine CannonScript::Tangtien(float time, ObjectRef group) {
  for (int k = 0; group && k < group->childCount(); ++k) {
    co_await Seconds{time};
    SceneObject* g = group.get();
    if (!g) co_return;
    if (SceneObject* flame = g->childOrNull(k)) flame->setActive(false);
    crew::showSplash(effectdaplua, g->position());
    crew::addFill(crew::imageBelow(process, 1), kFlameFill);
  }
  if (group) playEffect("fireout");
}

}  // namespace fc
