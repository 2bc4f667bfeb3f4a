#pragma once
// Small steps the crew components share: null-safe showing and hiding of scene references,
// animation states that keep running when asked for again, list lookups and distances.
#include <string>
#include <string_view>
#include <vector>

#include "game/level/item_take_away.h"
#include "platform/anim/animation_player.h"
#include "platform/core/scene_object.h"

namespace fc {

class Image;

namespace crew {

/// Sets the active flag of a referenced object; an unset or destroyed reference is skipped.
void setActive(const ObjectRef& object, bool active);
/// Plays `state` on `player` unless it is already the current state. The crew asks for its
/// pose every frame; starting the same state again would hold it at its first instant.
void enterState(const Handle<AnimationPlayer>& player, std::string_view state);
/// Plays `state` from its start on the object's own AnimationPlayer (none: nothing happens).
void playOn(const ObjectRef& object, const std::string& state);
/// Entry `index` of `list`, or nullptr when the index is out of range or the entry is gone.
SceneObject* entryAt(const std::vector<ObjectRef>& list, int index);
/// Straight-line distance between the world positions of two objects, world units.
float worldDistance(const SceneObject& a, const SceneObject& b);
/// The kind of a takeable thing; a thing without an ItemTakeAway counts as Small (carried,
/// pays nothing).
ItemTakeAway::TypeItemAnim kindOf(const SceneObject& item);
/// Enables every collider on the object (its contact volume).
void enableContactVolume(SceneObject& object);
/// The Image at `depth` levels of child 0 below `root` (depth 0: on root itself), or nullptr.
Image* imageBelow(const ObjectRef& root, int depth);
/// Adds `amount` to the image's fill (clamped to 1 by the image); no image: nothing.
void addFill(Image* image, float amount);
/// Copies of the put-out splash made ready in the engine's TemplatePool when a component
/// that shows it starts: enough for the splashes of one crew member that overlap.
inline constexpr int kReadySplashes = 2;
/// Readies kReadySplashes pooled copies of the splash template `effect` (unset: nothing).
void readySplashes(const ObjectRef& effect);
/// Shows a pooled copy of the splash template `effect` at the world point `at` (unset: nothing).
void showSplash(const ObjectRef& effect, glm::vec3 at);

}  // namespace crew
}  // namespace fc
