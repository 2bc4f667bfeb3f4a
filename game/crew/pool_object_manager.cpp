/*
 * Keeps two lists of inactive copies and hands out the first free one that bears the wanted tag.
 * StartPooling fills the lists from the scene's records; the lookups scan them in order and, when
 * nothing is free, may have makeCopy add one more. Borrowing is not recorded: a copy's active
 * state is the mark, so two lookups without an activation between them return the same copy.
 */
#include "game/crew/pool_object_manager.h"

#include "framework/template_pool.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_RECORD(PoolObjectItem) {
  type.field("tagOfObject", &PoolObjectItem::tagOfObject)
      .field("mainObjectPreb", &PoolObjectItem::mainObjectPreb)
      .field("parent", &PoolObjectItem::parent)
      .field("count", &PoolObjectItem::count)
      .field("isExtend", &PoolObjectItem::isExtend);
}

FC_REGISTER_RECORD(PoolEffectItem) {
  type.field("tagOfEffect", &PoolEffectItem::tagOfEffect)
      .field("mainEffectPreb", &PoolEffectItem::mainEffectPreb)
      .field("parent", &PoolEffectItem::parent)
      .field("count", &PoolEffectItem::count)
      .field("isExtend", &PoolEffectItem::isExtend);
}

FC_REGISTER_COMPONENT(PoolObjectManager) {
  type.field("listPoolItem", &PoolObjectManager::listPoolItem)
      .field("listEffectItem", &PoolObjectManager::listEffectItem)
      .field("listPoolObject", &PoolObjectManager::listPoolObject)
      .field("listPoolEffect", &PoolObjectManager::listPoolEffect)
      .method("StartPooling", &PoolObjectManager::StartPooling);
}

namespace {

// The tag compared is the copy's own scene tag, so a template has to carry the tag its record is
// asked for by. Refs whose object is gone resolve to null and are passed over, but stay in the
// list.
SceneObject* firstFree(const std::vector<ObjectRef>& list, const std::string& tag) {
  for (const ObjectRef& ref : list) {
    SceneObject* o = ref.get();
    if (o && TemplatePool::isFree(*o) && o->compareTag(tag)) return o;
  }
  return nullptr;
}

}  // namespace

void PoolObjectManager::onCreate() {
  if (instance && instance != this) {
    engine().destroy(this);  // the component only: its object may carry other things
    return;
  }
  instance = this;
}

void PoolObjectManager::onDestroy() {
  // A surplus manager is destroyed too, and must not clear the pointer to the one in use.
  if (instance == this) instance = nullptr;
}

SceneObject* PoolObjectManager::makeCopy(const ObjectRef& source, const ObjectRef& parent, const std::string& tag) {
  // The tag only names the pool in the warning; it is not written to the copy.
  const SceneObject* original = source.get();
  if (!original) {
    log::warn("pool '" + tag + "' on '" + object().path() + "': a template is not set; expected a template object");
    return nullptr;
  }
  return TemplatePool::makeInactiveCopy(engine(), *original, parent.get());
}

void PoolObjectManager::StartPooling() {
  // Object copies are gathered across all records before the shuffle, so different pools mix.
  // Templates A and B with count 3 give A B A B A B, six copies, which are then shuffled.
  std::vector<ObjectRef> made;
  for (const PoolObjectItem& item : listPoolItem)
    for (int pass = 0; pass < item.count; ++pass)
      for (const ObjectRef& preb : item.mainObjectPreb)
        if (SceneObject* copy = makeCopy(preb, item.parent, item.tagOfObject)) made.emplace_back(copy);
  SetRandomListPoolObject(made);

  // Effect copies go straight into their list, unshuffled.
  for (const PoolEffectItem& item : listEffectItem)
    for (int i = 0; i < item.count; ++i)
      if (SceneObject* copy = makeCopy(item.mainEffectPreb, item.parent, item.tagOfEffect))
        listPoolEffect.emplace_back(copy);
}

void PoolObjectManager::SetRandomListPoolObject(std::vector<ObjectRef>& listOBJ) {
  while (!listOBJ.empty()) {
    // Drawing and then erasing uses each entry exactly once and shortens the list until the loop
    // ends. The index must stay below the size, so this relies on range excluding its upper bound.
    const int i = engine().random.range(0, static_cast<int>(listOBJ.size()));
    listPoolObject.push_back(listOBJ[static_cast<size_t>(i)]);
    listOBJ.erase(listOBJ.begin() + i);
  }
}

SceneObject* PoolObjectManager::GetNextObjectPooling(const std::string& Tag) {
  if (SceneObject* free = firstFree(listPoolObject, Tag)) return free;
  for (const PoolObjectItem& item : listPoolItem) {
    // Records that may not grow are skipped rather than ending the search, so a later record of
    // the same tag can still supply the copy.
    if (item.tagOfObject != Tag || !item.isExtend) continue;
    if (item.mainObjectPreb.empty()) {
      log::warn("pool '" + Tag + "' on '" + object().path() + "' may grow but has no template; expected at least one");
      return nullptr;
    }
    const int pick = engine().random.range(0, static_cast<int>(item.mainObjectPreb.size()));
    SceneObject* copy = makeCopy(item.mainObjectPreb[static_cast<size_t>(pick)], item.parent, Tag);
    // A grown copy goes to the end of the list, unshuffled, so lookups try the older copies first.
    // A failed copy is not stored.
    if (copy) listPoolObject.emplace_back(copy);
    return copy;
  }
  return nullptr;
}

SceneObject* PoolObjectManager::GetNextEffectPooling(const std::string& Tag) {
  if (SceneObject* free = firstFree(listPoolEffect, Tag)) return free;
  for (const PoolEffectItem& item : listEffectItem) {
    if (item.tagOfEffect != Tag || !item.isExtend) continue;
    // With a single template per record there is nothing to pick at random; an unset one is
    // reported by makeCopy.
    SceneObject* copy = makeCopy(item.mainEffectPreb, item.parent, Tag);
    if (copy) listPoolEffect.emplace_back(copy);
    return copy;
  }
  return nullptr;
}

}  // namespace fc
