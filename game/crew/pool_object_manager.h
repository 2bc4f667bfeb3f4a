#pragma once
// PoolObjectManager: ready-made, inactive copies of short-lived objects (money pop-ups),
// handed out by scene tag. A borrower activates what it gets and returns it by deactivating
// it; a copy is free exactly when it is not active in the hierarchy (the rule of
// TemplatePool, which pools copies by template for code that needs no scene set-up). One per scene: a
// second manager removes itself (the component only) at creation.
//
// Object pools may hold several templates per record and are shuffled once at start;
// effect pools hold one template per record and keep creation order. Pools only grow: at
// most one copy per exhausted lookup, and only for records marked isExtend. Copies belong
// to the scene and end with it.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace fc {

/// One object pool as the scene sets it up.
struct PoolObjectItem {
  std::string tagOfObject;              ///< tag asked for; also the scene tag of the templates
  std::vector<ObjectRef> mainObjectPreb; ///< templates, each copied once per pass
  ObjectRef parent;                     ///< parent of every copy (unset: scene root)
  int count = 0;                        ///< passes made at start
  bool isExtend = false;                ///< an exhausted lookup may make one more copy
};

/// One effect pool as the scene sets it up.
struct PoolEffectItem {
  std::string tagOfEffect;  ///< tag asked for; also the scene tag of the template
  ObjectRef mainEffectPreb; ///< the single template
  ObjectRef parent;         ///< parent of every copy (unset: scene root)
  int count = 0;            ///< copies made at start
  bool isExtend = false;    ///< an exhausted lookup may make one more copy
};

class PoolObjectManager : public Component {
 public:
  /// The scene's pool manager; null when none is alive.
  static PoolObjectManager* Instance() { return instance; }

  std::vector<PoolObjectItem> listPoolItem;    ///< object pool records (scene)
  std::vector<PoolEffectItem> listEffectItem;  ///< effect pool records (scene)
  std::vector<ObjectRef> listPoolObject;       ///< every object copy, in lookup order
  std::vector<ObjectRef> listPoolEffect;       ///< every effect copy, in lookup order

  /// Makes the copies of every record (count passes over each object record's templates,
  /// shuffled together after what the list already holds; count copies per effect record).
  /// Called once by the level manager; a second call appends another full set.
  void StartPooling();
  /// The lowest free (inactive in the hierarchy) object copy whose scene tag is `Tag`, left
  /// inactive; else a new copy from the first extendable record of that tag; else nullptr.
  /// The pointer is for immediate use: hold it as an ObjectRef across frames.
  SceneObject* GetNextObjectPooling(const std::string& Tag);
  /// The same over the effect pools.
  SceneObject* GetNextEffectPooling(const std::string& Tag);

  void onCreate() override;
  void onDestroy() override;

 private:
  static inline PoolObjectManager* instance = nullptr;

  /// Moves every entry of listOBJ into listPoolObject in random order, emptying listOBJ.
  void SetRandomListPoolObject(std::vector<ObjectRef>& listOBJ);
  /// An inactive copy of `source` under `parent`, or nullptr (one warning) if unset.
  SceneObject* makeCopy(const ObjectRef& source, const ObjectRef& parent, const std::string& tag);
};

}  // namespace fc
