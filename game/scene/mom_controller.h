#pragma once
// MomController: the mother victim. She is not carried out: the crew member that reaches her
// pushes her off the building (BiDayNga), she falls for 1 s to the fixed landing point
// (-1.1, 0.5, 68) above the cushion, and when her trigger volume meets the cushion (tag
// "dem") she pays 400, brings in her stretcher if it is not there yet, and 0.5 s later gets
// up and walks, holding her head, to the stretcher. Once the path left is shorter than the
// agent's stopping distance + 1.5 she hands herself over to the stretcher (its child 0 plays
// "Cuuthuong", its child 1 — the patient shown lying on it — appears, her own object goes
// inactive); if the stretcher already shows a patient she first sits for 5 s.
//
// Object layout: this component, an AnimationPlayer ("bi day nga", "om dau ra ngoai",
// "ngoi om dau"), a NavAgent that starts disabled (the arrival check runs only while it is
// enabled) and a trigger collider that meets the cushion at the landing point. The cushion
// carries a trigger volume tagged "dem" and an AnimationPlayer with "New Animation".
// Every entry into a "dem" volume pays again; other tags are ignored. Times are seconds of
// scaled game time. Missing references write one warning and the steps needing them are skipped.
#include <vector>

#include <glm/vec3.hpp>

#include "platform/anim/animation_player.h"
#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/nav/nav_agent.h"

namespace fc {

class MomController : public Component {
 public:
  /// Where every push ends, in every level (the cushion is laid under it).
  static constexpr glm::vec3 kLandingPoint{-1.1f, 0.5f, 68.0f};
  static constexpr float kFallSeconds = 1.0f;
  static constexpr float kLandingPay = 400.0f;
  static constexpr float kGetUpSeconds = 0.5f;
  /// Added to the agent's stopping distance: she is at the stretcher below this path length.
  static constexpr float kArrivalSlack = 1.5f;
  static constexpr float kSeatedSeconds = 5.0f;  ///< waiting at an occupied stretcher
  static constexpr float kStretcherSlide = 4.0f; ///< along +z, when she brings it in
  static constexpr float kStretcherSlideSeconds = 1.0f;

  Handle<AnimationPlayer> animator;  ///< her animations
  Handle<NavAgent> navAgent;         ///< disabled until she walks to the stretcher
  ObjectRef cangthuong;              ///< her stretcher assembly (the level manager's cangmom)
  ObjectRef helpme;                  ///< help bubble over her head (hidden by the crew)

  /// Pushed off the building by a crew member (may be called once per frame for a while:
  /// each call replays the fall towards the same point).
  void BiDayNga();
  /// The crediting payout: a pop-up with the formatted amount over `target`, `money` added
  /// to the level's money total.
  void InitMoney(SceneObject& target, float money);

  void onFrame() override;
  void onContact(Collider& other) override;
  void onDisable() override;

 private:
  TimedRoutine OmDauRaNgoai();
  TimedRoutine ChoCuuThuong();
  TimedRoutine CoWaitObject(ObjectRef go);

  void handOver();
  SceneObject* stretcher();

  struct Loan {
    ObjectRef popup;
    double until;  ///< game time at which CoWaitObject puts it away
  };
  std::vector<Loan> loans_;  // pop-ups out; returned early if she goes inactive first
  bool warnedStretcher_ = false;
};

}  // namespace fc
