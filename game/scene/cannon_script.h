#pragma once
// CannonScript: the water-cannon finale on the level manager's `cannonwater` object. A
// firefighter with a hose walks in, aims at the building's fire groups and puts them out
// one flame at a time while a progress bar fills; when the last group is out the HUD shows
// the next-level offer (or, after the last level, the final card; AllButtonScript::ShowLevelCleared).
//
// The object starts inactive. Activating it runs DapLua at the component's first start
// (the entrance: 5 units along +z in 1 s, then aim or stand by, from the level's progress).
// The crew then calls LuaTat(0). With two or more groups, group 0 waits until group 1 is
// shown, shrinks for 3 s while its n flames go out evenly (one every 3 / (n + 1) s), the
// firefighter turns and walks 6 units along +x in 1.5 s, and group 1 goes the same way; with
// a single group that group just shrinks for 3 s, with no flame steps, bar or offer. Only
// groups 0 and 1 are ever used. The finale runs once; nothing resets it. It is kept short
// (7.5 s from the last delivery to the card) because nothing can be pressed meanwhile.
//
// Layout: `process` is a progress bar whose child 0 carries the fill Image (0..1, +0.2 per
// flame, clamped); `effect` is the water jet, on while spraying, with the "water" sound looping
// meanwhile (it stops with the jet, and when the cannon is hidden or unloaded); `effectdaplua` a template
// shown at a group's world position for every flame that goes out, as a TemplatePool copy
// (it must put itself away, e.g. with a SelfDestroy).
// A group's world position is where the firefighter aims and where its shrink converges, so
// place each group object at the centre of its flames. Times are seconds of scaled time.
// A missing firefighter or group writes one warning and the steps that need it are skipped.
#include <vector>

#include "platform/anim/animation_player.h"
#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace fc {

class CannonScript : public Component {
 public:
  static constexpr float kEntranceDistance = 5.0f;  ///< along +z
  static constexpr float kEntranceSeconds = 1.0f;
  static constexpr float kShrinkSeconds = 3.0f;     ///< a group shrinking to nothing
  static constexpr float kTurnSeconds = 1.0f;       ///< turning away from a finished group
  static constexpr float kSideDistance = 6.0f;      ///< along +x, to the next group
  static constexpr float kSideSeconds = 1.5f;
  static constexpr float kAimSeconds = 0.75f;       ///< turning to the next group
  static constexpr float kFlameFill = 0.2f;         ///< progress per flame

  Handle<AnimationPlayer> animator;  ///< "be do nho cam 1 tay" (walk), "cam binh cuu hoa" (spray), "idle"
  ObjectRef linhcuuhoa;              ///< the firefighter
  ObjectRef effect;                  ///< the water jet
  ObjectRef effectdaplua;            ///< template shown (pooled copy) where a flame goes out
  ObjectRef process;                 ///< progress bar (fill Image at child 0)
  std::vector<ObjectRef> domlua;     ///< fire groups; each group's children are its flames

  /// Seconds between a group's flames: the shrink shared out so that the last one goes out
  /// just before the group is gone, kShrinkSeconds / (flames + 1).
  static float FlameInterval(int flames);

  /// The entrance: walk in, then aim at group 0 or stand by, from the level's progress.
  void DapLua();
  /// Puts out the fire from group `i` (0 or more; the crew always passes 0).
  void LuaTat(int i);

  void onStart() override;
  void onDisable() override;

 private:
  /// Groups `i` and `i` + 1, once group `i` + 1 is shown (it waits for ever otherwise).
  TimedRoutine TatLua(int i);
  /// Puts out the flames of `group` one by one, `time` seconds apart. Pays nothing.
  TimedRoutine Tangtien(float time, ObjectRef group);

  void afterEntrance();
  void aimAt(const SceneObject* group);
  void groupOut(int i);
  void arrivedAtSecondGroup(int i);
  void finaleOver(int i);
  void setBar(float fill);
  /// Shows or hides the jet; its sound starts and stops with it.
  void setSpraying(bool on);
  SceneObject* group(int i);
  SceneObject* firefighter();

  bool warnedFirefighter_ = false;
  bool warnedGroup_ = false;
  bool spraying_ = false;  ///< the "water" loop is sounding
};

}  // namespace fc
