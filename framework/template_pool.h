#pragma once
// TemplatePool: reusable copies of templates for short-lived things (the splash where a flame
// goes out, ...), keyed by template. One per engine: TemplatePool::of(engine).
//
// take() hands out a copy of a template, placed at a world pose and active. The copy goes
// back to the pool when it is deactivated: a copy is free exactly when it is inactive in the
// hierarchy and not being destroyed. A SelfDestroy anywhere in a copy does that at the end
// of its lifetime instead of destroying the copy, so a one-shot effect template plays the
// same way whether it is copied with instantiate or taken from here. Copies are made on
// demand: a template's pool grows to the most copies out at once, then makes no new objects.
// A reused copy starts over: its components get onEnable again and its animation players
// restart their default state.
//
// Copies are roots of the active scene and end with it (the pool forgets them); the pool of
// a template that is gone is dropped. The free-copy rule and the making of an inactive copy
// are shared with the scene-configured pools (PoolObjectManager).
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

namespace fc {

class TemplatePool : public FrameSystem {
 public:
  static constexpr FramePhase kPhase = FramePhase::Animation;  // nothing to do per frame

  static TemplatePool& of(Engine& engine) { return engine.system<TemplatePool>(); }

  /// A free copy of `original` (a template or a live object), or a new one when all are out,
  /// at the world `position` and `rotation`, active. The pointer is for immediate use: hold
  /// it as an ObjectRef across frames.
  SceneObject* take(const SceneObject& original, glm::vec3 position, glm::quat rotation);
  /// Makes inactive copies of `original` until the pool holds `count`, so that the first
  /// showings during play make no objects (call it when the user of the template starts).
  void reserve(const SceneObject& original, int count);
  /// Live copies of `original` the pool holds, out or free.
  int copyCount(const SceneObject& original) const;

  /// A pooled copy is free: inactive in the hierarchy and not being destroyed.
  static bool isFree(const SceneObject& copy) { return !copy.destroyPending() && !copy.activeInHierarchy(); }
  /// A copy of `original` under `parent` (nullptr: a root of the active scene) made inactive
  /// right away: its components have had onCreate, and onStart waits for its first showing.
  static SceneObject* makeInactiveCopy(Engine& engine, const SceneObject& original, SceneObject* parent);

  void step(Engine&) override {}
  void onSceneUnloading(Scene& scene) override;

 private:
  struct Pool {
    Handle<SceneObject> original;
    std::vector<ObjectRef> copies;
  };

  Pool& poolOf(const SceneObject& original);
  /// Drops the copies that are gone from `pool`.
  static void prune(Pool& pool);
  static SceneObject* addCopy(Pool& pool, const SceneObject& original);

  std::vector<Pool> pools_;
};

}  // namespace fc
