#pragma once
// Engine: the running world — loaded scenes, the frame step, lifecycle, routines, time.
//
// One engine is current at a time (Engine::current()); constructing one makes it current.
// Game code reaches it as `engine()` from a component or `Engine::current()`.
//
// The frame (Engine::step) runs these phases, in this order:
//   1. time          advance scaled and real time
//   2. input         snapshot of pointer, touches and keys; widgets get their pointer events
//   3. contacts      collider overlaps that began are dispatched to both objects
//   4. starts        pending onStart calls
//   5. frame         onFrame of every active, enabled, started component
//   6. routines      timed routines whose waits are over, then delayed calls that fell due
//   7. tweens
//   8. navigation    agents move; their objects follow
//   9. animation     animation players advance and fire their events
//  10. drawing       (only when a renderer is attached)
//  11. end of frame  destroys (and delayed destroys that fell due), then scene loads
// Subsystems (UI, physics, tweens, navigation, ...) plug into phases 2, 3 and 7–10 as FrameSystems.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/page_save_transfer.h"
#include "platform/core/random.h"
#include "platform/core/routine_scheduler.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"

namespace fc {

enum class FramePhase { Input, Contacts, Tweens, Navigation, Animation, Draw };

/// A subsystem stepped once per frame in its phase.
class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual void step(Engine& engine) = 0;
  /// Called before the objects of a scene are destroyed (scene unload or engine shutdown).
  virtual void onSceneUnloading(Scene& scene) {}
};

/// One entry of the build list: a scene file, or a scene built in code (tests).
struct BuildEntry {
  std::string name;
  /// Fills an empty scene; false and *error on failure (the scene is then discarded).
  std::function<bool(Scene& scene, std::string* error)> build;
};

enum class LoadMode { Replace, Additive };

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static bool hasCurrent();

  Time time;
  Random random;
  Input input;

  // --- frame ------------------------------------------------------------------------------
  /// One frame of `frameSeconds` real seconds (scaled by time.scale for game time).
  void step(float frameSeconds);
  void setTimeScale(float scale) { time.scale = scale < 0 ? 0 : scale; }
  /// True while step() runs (from its time phase to its end of frame).
  bool inFrame() const { return inFrame_; }

  // --- subsystems -------------------------------------------------------------------------
  /// The subsystem of type T, created on first use (T needs a static `kPhase`).
  template <class T>
  T& system() {
    if (T* found = findSystem<T>()) return *found;
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    addSystem(systemSlotOf<T>(), std::move(owned), T::kPhase);
    return ref;
  }
  template <class T>
  T* findSystem() const {
    const size_t slot = systemSlotOf<T>();
    return slot < systemSlots_.size() ? static_cast<T*>(systemSlots_[slot]) : nullptr;
  }

  // --- objects ----------------------------------------------------------------------------
  /// A new, live, empty object under `parent` (or a root of the active scene).
  SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
  /// Copies `original` (a template or a live object) with its components and their field
  /// values; references that point inside the copied tree are redirected to the copy.
  /// The copy keeps the original's local transform under `parent` (or becomes a root of the
  /// active scene). Its active components get onCreate and onEnable before this returns.
  SceneObject* instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  /// As above, placed at a world position and rotation.
  SceneObject* instantiate(const SceneObject& original, glm::vec3 position, glm::quat rotation,
                           SceneObject* parent = nullptr);
  /// Destroys the object and its subtree at the end of this frame, or after `delay` seconds.
  void destroy(SceneObject* object, float delay = 0);
  /// Destroys one component at the end of this frame.
  void destroy(Component* component);
  /// Moves the object's root into the kept scene, which replacing loads leave alone.
  void keepAcrossLoads(SceneObject* object);

  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    forEachObject([&](SceneObject& o) {
      if (found || (!includeInactive && !o.activeInHierarchy())) return;
      found = o.getComponent<T>();
    });
    return found;
  }
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    forEachObject([&](SceneObject& o) {
      if (!includeInactive && !o.activeInHierarchy()) return;
      for (T* t : o.getComponents<T>()) out.push_back(t);
    });
    return out;
  }
  /// Visits every object of every loaded scene and of the kept scene, depth first.
  void forEachObject(const std::function<void(SceneObject&)>& visit) const;
  /// Object by absolute path in the loaded scenes, e.g. "/Level/Floors".
  SceneObject* findObject(std::string_view path) const;
  /// Live objects in every scene (loaded, kept and not yet placed), active or not; templates
  /// do not count. Kept as a running count, so it is cheap enough to read every frame.
  size_t liveObjectCount() const { return liveObjects_; }

  // --- scenes -----------------------------------------------------------------------------
  void setBuildList(std::vector<BuildEntry> entries);
  const std::vector<BuildEntry>& buildList() const { return buildList_; }
  int buildIndexOf(std::string_view name) const;  ///< -1 when not in the build list
  /// Requests a load; it happens at the end of this frame, or (background) of the next one.
  void loadScene(int buildIndex, LoadMode mode = LoadMode::Replace, bool background = false);
  void loadScene(std::string_view name, LoadMode mode = LoadMode::Replace, bool background = false);
  /// Unloads a loaded scene by name at the end of the next frame.
  void unloadScene(std::string_view name);
  /// Performs requested loads now (used for the first scene, before the first frame).
  void flushSceneLoads();
  Scene* activeScene() const;
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  Scene& keptScene() { return *keptScene_; }
  /// A scene load failed; the message is the loader's error line. The old scenes stay.
  bool sceneLoadFailed() const { return !loadError_.empty(); }
  const std::string& sceneLoadError() const { return loadError_; }

  // --- application ------------------------------------------------------------------------
  void notifyPause(bool paused);
  void notifyQuit();
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  /// Whether the player can quit the game from inside it: not in a browser tab, which only
  /// the browser closes. The front end says so before the first scene starts.
  bool quitAvailable() const { return quitAvailable_; }
  void setQuitAvailable(bool available) { quitAvailable_ = available; }
  /// Whether the player can export and import the save from inside the game (a browser page
  /// does it; the desktop has its command line). The front end gives the call that does it.
  bool saveTransferAvailable() const { return static_cast<bool>(saveTransfer_); }
  void setSaveTransfer(std::function<void(SaveTransfer)> transfer) { saveTransfer_ = std::move(transfer); }
  /// Asks for an export or an import; nothing where none is available.
  void requestSaveTransfer(SaveTransfer transfer) {
    if (saveTransfer_) saveTransfer_(transfer);
  }

  // --- internals used by SceneObject, Component and the physics layer --------------------
  RoutineScheduler& routines() { return routines_; }
  void runActivation(SceneObject& object);
  void runDeactivation(SceneObject& object);
  void activateComponent(Component& component);
  void deactivateComponent(Component& component);
  /// Sends a contact to every live component of `object` (phase 3).
  void dispatchContact(SceneObject& object, Collider& other);
  /// Registers a newly created live object tree (no lifecycle calls).
  void markLive(SceneObject& object);

 private:
  struct PendingLoad {
    int buildIndex;
    LoadMode mode;
    uint64_t notBeforeFrame;
  };
  struct DelayedDestroy {
    Handle<SceneObject> object;
    double dueAt;
  };

  SceneObject* instantiateImpl(const SceneObject& original, SceneObject* parent, const glm::vec3* position,
                               const glm::quat* rotation);
  // Every system type gets a small number of its own on first use, so that finding a system
  // (many times a frame) is an array read rather than a hash of its type.
  static inline size_t systemTypeCount_ = 0;
  template <class T>
  static size_t systemSlotOf() {
    static const size_t slot = systemTypeCount_++;
    return slot;
  }
  void addSystem(size_t slot, std::unique_ptr<FrameSystem> system, FramePhase phase);
  void stepSystems(FramePhase phase);
  void runStarts();
  void runFrames();
  void endOfFrame();
  void processDestroys();
  void processLoads(bool force);
  bool performLoad(const PendingLoad& load);
  void teardown(SceneObject& object);
  /// Keeps the component's frameReady_ byte in step with its started and enabled state.
  void refreshFrameReady(const Component& component);
  void leaveFrameList(Component& component);
  void teardownScene(Scene& scene);
  Scene& sceneForNewObjects();

  RoutineScheduler routines_;
  std::vector<std::unique_ptr<FrameSystem>> systems_;
  // Each phase's systems in the order they were added.
  std::array<std::vector<FrameSystem*>, static_cast<size_t>(FramePhase::Draw) + 1> phaseSystems_;
  std::vector<FrameSystem*> systemSlots_;  // by systemSlotOf<T>(); null where none exists

  std::vector<BuildEntry> buildList_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> keptScene_;
  std::unique_ptr<Scene> scratchScene_;  // holds objects created before any scene is loaded
  std::vector<PendingLoad> pendingLoads_;
  std::vector<std::string> pendingUnloads_;
  std::string loadError_;

  std::vector<Component*> frameList_;
  // Per frame-list slot: its component is started and enabled. The walk reads these bytes and
  // touches only the components that will run, not the many that are idle (pooled, hidden).
  std::vector<std::uint8_t> frameReady_;
  bool frameListHasHoles_ = false;
  std::vector<Handle<Component>> startQueue_;
  std::vector<Handle<Component>> startBatch_;
  std::vector<Handle<SceneObject>> destroyQueue_;
  std::vector<Handle<Component>> componentDestroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  // runDeactivation's subtree lists, kept to reuse their storage; nested calls stack on top.
  std::vector<Handle<SceneObject>> deactivationScratch_;

  size_t liveObjects_ = 0;
  bool quitRequested_ = false;
  bool quitAvailable_ = true;
  std::function<void(SaveTransfer)> saveTransfer_;
  bool inFrame_ = false;
  Engine* previous_ = nullptr;

  friend class Component;
};

/// The current engine (shorthand for Engine::current()).
inline Engine& engine() { return Engine::current(); }

}  // namespace fc
