#pragma once
// Component: a piece of behaviour attached to a SceneObject.
//
// The engine reaches a component only through the hooks below; their order is fixed in
// Engine::step (engine.cpp) and in the activation rules:
//   onCreate   once, when the object is first active in the hierarchy (scene load, instantiate,
//              or first activation of an object that started inactive)
//   onEnable   each time the component becomes active and enabled
//   onStart    once, before the component's first onFrame, after all creation steps of its load
//   onFrame    every frame while active and enabled
//   onContact  when one of the object's colliders starts to overlap another (contact phase)
//   onDisable  when it stops being active and enabled (also before destruction)
//   onDestroy  once, when destroyed, if onCreate ran
//   onPause    when the app goes to the background (true) or comes back (false)
//   onQuit     when the app quits, before the scene is torn down
// Deactivating the object stops every routine that its components own; disabling a single
// component (setEnabled(false)) does not.
#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <string_view>

#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace fc {

class SceneObject;
class Collider;
class Engine;
struct TypeInfo;

class Component : public HandleTarget {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& object() const { return *object_; }
  /// The engine this component runs in (the current engine).
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  /// Enabled, and its object is active in the hierarchy.
  bool isActiveAndEnabled() const;

  /// Registered type (set when created through the type registry), or nullptr.
  const TypeInfo* typeInfo() const { return type_; }
  std::string_view typeName() const;

  // Timed routines owned by this component.
  RoutineId startRoutine(TimedRoutine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();
  /// Runs `action` after `delay` seconds of scaled time, unless this component is destroyed first.
  void invoke(std::function<void()> action, float delay);
  /// Cancels every delayed call of this component.
  void cancelInvokes();

  // Hooks.
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onStart() {}
  /// Every frame. Components that do not override it leave the engine's frame list after
  /// their first frame (this base version marks them), so an override never calls it.
  virtual void onFrame() { frameless_ = true; }
  virtual void onContact(Collider& other) {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onPause(bool paused) {}
  virtual void onQuit() {}

  /// The dense number of this component's dynamic type (see component_cast.h).
  int castRow() const {
    if (castRow_ < 0) castRow_ = castRowOf(typeid(*this));
    return castRow_;
  }

 private:
  static int castRowOf(const std::type_info& dynamicType);

  friend class Engine;
  friend class SceneObject;
  friend struct TypeInfo;

  SceneObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  // Lifecycle bookkeeping, owned by the engine.
  bool created_ = false;      // onCreate ran
  bool enabledState_ = false; // onEnable ran without a matching onDisable yet
  bool startQueued_ = false;
  bool started_ = false;
  bool destroyed_ = false;    // onDestroy ran or is about to
  bool inFrameList_ = false;
  bool frameless_ = false;    // onFrame is Component's own (does nothing)
  std::uint32_t frameSlot_ = 0;  // its index in the engine's frame list while inFrameList_
  mutable int castRow_ = -1;  // set when added to an object (typeid is the full type by then)
};

}  // namespace fc
