/*
 * Small helpers that accept references leading nowhere: they skip the work or return nullptr. The
 * splash pair works together: readySplashes() fills the engine's TemplatePool and showSplash()
 * takes from it, which makes a new copy if none is free.
 */
#include "game/crew/crew_steps.h"

#include <glm/geometric.hpp>

#include "framework/template_pool.h"
#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/ui/image.h"

namespace fc::crew {

void setActive(const ObjectRef& object, bool active) {
  if (SceneObject* o = object.get()) o->setActive(active);
}

void enterState(const Handle<AnimationPlayer>& player, std::string_view state) {
  // Asked for every frame: compare without building a string, which would allocate.
  AnimationPlayer* p = player.get();
  if (p && p->currentState() != state) p->play(state);
}

void playOn(const ObjectRef& object, const std::string& state) {
  SceneObject* o = object.get();
  if (AnimationPlayer* p = o ? o->getComponent<AnimationPlayer>() : nullptr) p->play(state);
}

SceneObject* entryAt(const std::vector<ObjectRef>& list, int index) {
  // Compared as signed numbers, so -1 is refused instead of turning into a huge size_t.
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<size_t>(index)].get();
}

float worldDistance(const SceneObject& a, const SceneObject& b) { return glm::distance(a.position(), b.position()); }

ItemTakeAway::TypeItemAnim kindOf(const SceneObject& item) {
  const ItemTakeAway* tag = item.getComponent<ItemTakeAway>();
  return tag ? tag->typeItemAnim : ItemTakeAway::TypeItemAnim::Small;
}

void enableContactVolume(SceneObject& object) {
  object.forEachComponent<Collider>([](Collider& c) { c.setEnabled(true); });
}

Image* imageBelow(const ObjectRef& root, int depth) {
  SceneObject* o = root.get();
  // Depth 2 ends at child 0 of child 0; a missing child ends the loop with nullptr.
  for (int i = 0; o && i < depth; ++i) o = o->childOrNull(0);
  return o ? o->getComponent<Image>() : nullptr;
}

void addFill(Image* image, float amount) {
  if (image) image->setFillAmount(image->fillAmount() + amount);
}

void readySplashes(const ObjectRef& effect) {
  // Calls do not add up: two crew members with the same template share two ready copies, not four.
  if (const SceneObject* e = effect.get()) TemplatePool::of(Engine::current()).reserve(*e, kReadySplashes);
}

void showSplash(const ObjectRef& effect, glm::vec3 at) {
  // The quaternion has w first, so it is no rotation. The copy is not kept here; it is free again
  // once something, such as its own SelfDestroy, deactivates it.
  if (const SceneObject* e = effect.get()) TemplatePool::of(Engine::current()).take(*e, at, glm::quat(1, 0, 0, 0));
}

}  // namespace fc::crew
