#pragma once
// SingletonComponent<T>: a component base whose one instance is found in the loaded scenes on
// first use and cached.
//
//   class Hud : public SingletonComponent<Hud> { ... };
//   if (Hud* hud = Hud::Instance()) hud->refresh();
//
// Instance() searches every loaded scene (the kept scene included) for a T on an active object
// that is not about to be destroyed, when the cache is empty or its target is gone; it returns
// nullptr when there is none, so callers test the result. Destroying any T (cached or not)
// clears the cache and the next call searches again. Components deriving from this that
// override onDestroy must call SingletonComponent<T>::onDestroy(). Main thread only.
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/core/scene_object.h"

namespace fc {

template <class T>
class SingletonComponent : public Component {
 public:
  /// The cached instance, or the first active T found now; nullptr when none exists.
  static T* Instance() {
    if (T* cached = instance.get()) return cached;
    instance.reset();
    if (!Engine::hasCurrent()) return nullptr;
    T* found = nullptr;
    Engine::current().forEachObject([&](SceneObject& o) {
      if (found || !o.activeInHierarchy() || o.destroyPending() || !o.isLive()) return;
      found = o.getComponent<T>();
    });
    instance = Handle<T>(found);
    return found;
  }

  void onDestroy() override { instance.reset(); }

 protected:
  static inline Handle<T> instance;
};

}  // namespace fc
