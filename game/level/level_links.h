#pragma once
// The few places where the level manager and the HUD reach into the crew, the water cannon,
// the sound and the widget animations. Kept together so that level state depends on those
// components' headers here only; each call is a no-op on an object that lacks the component.
#include <vector>

#include "platform/core/scene_object.h"

namespace fc {

/// Sets the navigation speed (units per second) of a regular crew member (WorkerController).
void setWorkerAgentSpeed(SceneObject& member, float speed);
/// Sets the navigation speed of an extinguisher crew member (Worker2Controller).
void setExtinguisherAgentSpeed(SceneObject& member, float speed);
/// Sends a regular crew member's navigation agent to a world point.
void setWorkerDestination(SceneObject& member, glm::vec3 worldPoint);
/// The walking speeds of a regular crew member, empty-handed and carrying.
void setWorkerSpeedIn(SceneObject& member, float speed);
void setWorkerSpeedOut(SceneObject& member, float speed);

/// The fire groups (`domlua`) of the water cannon on `cannon`; empty when it has none.
std::vector<ObjectRef> cannonFireGroups(SceneObject& cannon);

/// Plays a named sound through the run's audio manager (one warning when there is none).
void playSound(const char* name);
/// Plays or stops a sound effect by name. Effects are extras: without an audio manager (tests
/// and tools run scenes without one) they are silent without a word.
void playEffect(const char* name);
void stopEffect(const char* name);
/// Plays the click feedback on the UIAnimations of an upgrade button's child 1.
void playPurchaseFeedback(SceneObject& button);

}  // namespace fc
