#pragma once
// CrewMember: the part a regular crew member (WorkerController) and an extinguisher crew
// member (Worker2Controller) share: their agent and animations, the claimed target and the
// state of the work on it, the progress bar and effects, the walk to a place (planned again
// only when the place moves) and the vanishing at the end. Each role registers these fields
// under its own type, so scene files name them on either.
#include <optional>

#include <glm/vec3.hpp>

#include "platform/anim/animation_player.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/nav/nav_agent.h"

namespace fc {

class AllWorkerController;

class CrewMember : public Component {
 public:
  /// Agent speed above which the running-fast effects are shown at start.
  static constexpr float kFastSpeed = 5.0f;
  /// From the end of the work to the member leaving the scene.
  static constexpr float kVanishSeconds = 1.0f;

  Handle<NavAgent> AgentWorker;      ///< own agent, fetched at creation
  Handle<AnimationPlayer> animator;  ///< the crew member's animations
  ObjectRef chaynhanh1, chaynhanh2;  ///< running-fast effects
  ObjectRef effectdaplua;            ///< template shown (pooled copy) where a flame goes out
  ObjectRef process;                 ///< progress bar, shown while working on a fire
  float delaytime = 0;     ///< game time (s) at which work on the current fire began
  int positemidex = 0;     ///< index of the claimed target in the level manager's list
  bool haveitem = false;   ///< holds its target (carrying it, or working on it)
  bool finish = false;     ///< the last target is done: walking out (or out) to vanish

  void onCreate() override;

 protected:
  /// Hides the member kVanishSeconds from now.
  TimedRoutine Invis();
  /// Puts a money pop-up away after its time on screen.
  TimedRoutine CoWaitObject(ObjectRef go);
  /// Sends the agent to `place`; asked again for the same point, it keeps the planned path.
  void walkTo(const SceneObject* place);

  Handle<AllWorkerController> allWorkerController_;

 private:
  std::optional<glm::vec3> routedTo_;  // last destination handed to the agent
};

}  // namespace fc
