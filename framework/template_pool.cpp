/*
 * Hands out copies of scene objects per template and finds reusable ones by their active state, so
 * there is no call to give one back. take() and reserve() both use poolOf() to find the slot,
 * prune() to drop dead references, then addCopy() when more objects are needed. The order matters:
 * the search in take() dereferences its entries, which is valid only once prune() has run.
 */
#include "framework/template_pool.h"

#include <vector>

#include "framework/self_destroy.h"
#include "platform/anim/animation_player.h"

namespace fc {
namespace {

// A fresh copy's SelfDestroys put the whole copy away instead of destroying it.
void handToPool(SceneObject& o, const ObjectRef& copy) {
  for (const auto& c : o.components())
    if (auto* s = componentCast<SelfDestroy>(c.get())) s->returnToPool(copy);
  for (int i = 0; i < o.childCount(); ++i) handToPool(*o.child(i), copy);
}

void restartAnimations(SceneObject& o) {
  for (const auto& c : o.components())
    if (auto* a = componentCast<AnimationPlayer>(c.get()); a && !a->defaultState.empty()) a->play(a->defaultState);
  for (int i = 0; i < o.childCount(); ++i) restartAnimations(*o.child(i));
}

}  // namespace

SceneObject* TemplatePool::makeInactiveCopy(Engine& engine, const SceneObject& original, SceneObject* parent) {
  SceneObject* copy = engine.instantiate(original, parent);
  copy->setActive(false);
  return copy;
}

TemplatePool::Pool& TemplatePool::poolOf(const SceneObject& original) {
  const Handle<SceneObject> key(&original);
  // The first empty slot is only remembered, as the template's own pool may come later in the
  // list. The returned reference holds until the next poolOf() call, which may grow pools_ and
  // move its elements.
  Pool* vacant = nullptr;
  for (Pool& p : pools_) {
    if (p.original == key) return p;
    if (!vacant && !p.original) vacant = &p;
  }
  // The slot of a template that is gone is reused, storage and all.
  Pool& p = vacant ? *vacant : pools_.emplace_back();
  p.original = key;
  p.copies.clear();
  return p;
}

void TemplatePool::prune(Pool& pool) {
  // Destroyed by someone else, or with their scene.
  std::erase_if(pool.copies, [](const ObjectRef& c) { return !c; });
}

SceneObject* TemplatePool::addCopy(Pool& pool, const SceneObject& original) {
  SceneObject* copy = makeInactiveCopy(Engine::current(), original, nullptr);
  handToPool(*copy, ObjectRef(copy));
  pool.copies.emplace_back(copy);
  return copy;
}

void TemplatePool::reserve(const SceneObject& original, int count) {
  Pool& pool = poolOf(original);
  // Copies that are out count too: with one live copy and count 2, one more is made; with three,
  // none.
  prune(pool);
  while (static_cast<int>(pool.copies.size()) < count) addCopy(pool, original);
}

SceneObject* TemplatePool::take(const SceneObject& original, glm::vec3 position, glm::quat rotation) {
  Pool& pool = poolOf(original);
  prune(pool);
  SceneObject* copy = nullptr;
  for (const ObjectRef& c : pool.copies)
    if (isFree(*c)) {
      copy = c.get();
      break;
    }
  if (!copy) copy = addCopy(pool, original);
  // Placed while still inactive, so whatever runs on activation finds the new pose. The animations
  // restart last, once the copy is active.
  copy->setPosition(position);
  copy->setRotation(rotation);
  copy->setActive(true);
  restartAnimations(*copy);
  return copy;
}

int TemplatePool::copyCount(const SceneObject& original) const {
  const Handle<SceneObject> key(&original);
  // Counts live references without pruning, since this method is const; a template with no pool
  // gives 0.
  int n = 0;
  for (const Pool& p : pools_)
    if (p.original == key)
      for (const ObjectRef& c : p.copies) n += c ? 1 : 0;
  return n;
}

void TemplatePool::onSceneUnloading(Scene& scene) {
  // Copies in the scene go with it; a template of the scene takes its whole pool along.
  for (Pool& p : pools_) {
    const SceneObject* original = p.original.get();
    if (!original || original->scene() == &scene) {
      // The empty key marks the slot as vacant for poolOf(). Copies in other scenes are forgotten
      // here, not destroyed.
      p.original.reset();
      p.copies.clear();
      continue;
    }
    std::erase_if(p.copies, [&](const ObjectRef& c) { return !c || c->scene() == &scene; });
  }
}

}  // namespace fc
