/*
 * Looks up a component on the object passed in, or the current audio manager, and forwards one
 * call or value to it. Nothing is kept between calls: each function repeats its lookup, so a
 * component added or removed later is noticed at the next call. The sound functions differ only in
 * what happens without a manager.
 */
#include "game/level/level_links.h"

#include "game/crew/worker2_controller.h"
#include "game/crew/worker_controller.h"
#include "game/scene/cannon_script.h"
#include "platform/core/log.h"
#include "platform/nav/nav_agent.h"
#include "ui/audio_manager.h"
#include "ui/ui_animations.h"

namespace fc {

// Crew members: the calls go through WorkerController::AgentWorker (regular crew) and
// Worker2Controller::AgentWorker (extinguisher crew), each a NavAgent.
void setWorkerAgentSpeed(SceneObject& member, float speed) {
  // Two checks are needed: the member may lack the component, or have it with no agent bound.
  if (WorkerController* w = member.getComponent<WorkerController>(); w && w->AgentWorker) w->AgentWorker->setSpeed(speed);
}

void setExtinguisherAgentSpeed(SceneObject& member, float speed) {
  if (Worker2Controller* w = member.getComponent<Worker2Controller>(); w && w->AgentWorker) w->AgentWorker->setSpeed(speed);
}

void setWorkerDestination(SceneObject& member, glm::vec3 worldPoint) {
  if (WorkerController* w = member.getComponent<WorkerController>(); w && w->AgentWorker)
    w->AgentWorker->setDestination(worldPoint);
}

void setWorkerSpeedIn(SceneObject& member, float speed) {
  // Written to the controller's own field, not to the agent, so it works without an agent and does
  // not itself change the agent's speed.
  if (WorkerController* w = member.getComponent<WorkerController>()) w->speedIn = speed;
}

void setWorkerSpeedOut(SceneObject& member, float speed) {
  if (WorkerController* w = member.getComponent<WorkerController>()) w->speedOut = speed;
}

std::vector<ObjectRef> cannonFireGroups(SceneObject& cannon) {
  // Returned by value, so adding or removing entries in the result leaves the cannon's own list as
  // it was.
  if (CannonScript* c = cannon.getComponent<CannonScript>()) return c->domlua;
  return {};
}

void playSound(const char* name) {
  AudioManager* audio = AudioManager::instance.get();
  if (!audio) {
    log::warn(std::string("sound \"") + name + "\" not played: expected an AudioManager in a running scene");
    return;
  }
  audio->Play(name);
}

void playEffect(const char* name) {
  if (AudioManager* audio = AudioManager::instance.get()) audio->Play(name);
}

void stopEffect(const char* name) {
  if (AudioManager* audio = AudioManager::instance.get()) audio->Stop(name);
}

void playPurchaseFeedback(SceneObject& button) {
  SceneObject* feedback = button.childOrNull(1);
  // A button without a child 1 gives null here, which the check below treats like a missing
  // UIAnimations.
  UIAnimations* anim = feedback ? feedback->getComponent<UIAnimations>() : nullptr;
  if (anim) anim->IdleClickButtonAnimV2();
}

}  // namespace fc
