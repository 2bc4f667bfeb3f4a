#pragma once
// CangcuuthuongController: ends a treatment on a stretcher. It sits on the stretcher's
// child 0 (the medic, whose AnimationPlayer plays "Cuuthuong" and "idle"); the end of the
// "Cuuthuong" clip raises CongTien through a clip event, so once per treatment. Ending it
// shows a display-only "100" pop-up over the stretcher (no money changes hands: the victim
// paid on arrival), swaps the lying patient (`benhnhan2`) for the standing one
// (`benhnhan`), which walks 4 units towards -z in 2 s holding its head, is then hidden and
// put back at this object's world position, and the fire truck plays "spawn".
//
// Stretcher assembly: root (slides in +4 along z), child 0 this component with the medic's
// AnimationPlayer, child 1 the lying patient (inactive while the stretcher is free; it is
// `benhnhan2`, so a discharge frees the stretcher again), and `benhnhan`, an inactive
// figure whose child 0 carries an AnimationPlayer with "om dau ra ngoai". Stateless between
// treatments. Times are seconds of scaled game time.
#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace fc {

class CangcuuthuongController : public Component {
 public:
  static constexpr float kWalkAway = 4.0f;         ///< along -z from this object
  static constexpr float kWalkAwaySeconds = 2.0f;
  static constexpr float kDelayedSeconds = 3.0f;   ///< ThoiGianCongTien's wait

  ObjectRef benhnhan;   ///< the standing patient that walks away
  ObjectRef benhnhan2;  ///< the lying patient, hidden when the treatment ends

  /// Ends the treatment: InitMoney over this object.
  void CongTien();
  /// Display-only "100" pop-up over `target`, then the discharge.
  void InitMoney(SceneObject& target);

 private:
  TimedRoutine CoWaitObject(ObjectRef go);
  /// CongTien 3 s later (an alternative trigger for a scene without the clip event).
  TimedRoutine ThoiGianCongTien();
};

}  // namespace fc
