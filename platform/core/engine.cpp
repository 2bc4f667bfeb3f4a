#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "platform/core/log.h"
#include "platform/core/memory_trim.h"
#include "platform/core/type_registry.h"

namespace fc {
namespace {
Engine* g_current = nullptr;

template <class Entry>
void collectPreOrder(SceneObject& o, std::vector<Entry>& out) {
  out.emplace_back(&o);
  for (int i = 0; i < o.childCount(); ++i) collectPreOrder(*o.child(i), out);
}
}  // namespace

Engine::Engine() : keptScene_(std::make_unique<Scene>("Kept", -1)) {
  previous_ = g_current;
  g_current = this;
}

Engine::~Engine() {
  // Tear everything down with the usual disable/destroy steps, newest scenes first.
  for (auto& s : scenes_) teardownScene(*s);
  teardownScene(*keptScene_);
  if (scratchScene_) teardownScene(*scratchScene_);
  scenes_.clear();
  systems_.clear();
  g_current = previous_;
}

Engine& Engine::current() {
  assert(g_current && "no engine: construct an fc::Engine before using scene objects");
  return *g_current;
}

bool Engine::hasCurrent() { return g_current != nullptr; }

// --- frame --------------------------------------------------------------------------------------

void Engine::step(float frameSeconds) {
  // 1. time: scaled and real clocks advance by this frame.
  inFrame_ = true;
  time.frame += 1;
  time.realDelta = frameSeconds;
  time.realNow += frameSeconds;
  time.delta = frameSeconds * time.scale;
  time.now += time.delta;

  // 2. input: this frame's snapshot of pointer, touches and keys; widget pointer events.
  input.beginFrame();
  stepSystems(FramePhase::Input);

  // 3. contacts: overlaps that began since the last frame reach both objects.
  stepSystems(FramePhase::Contacts);

  // 4. starts: onStart of components created or enabled since the last frame.
  runStarts();

  // 5. frame: onFrame of every active, enabled, started component.
  runFrames();

  // 6. routines: waits that are over resume; delayed calls that fell due run.
  routines_.step(time);

  // 7. tweens, 8. navigation agents, 9. animation players, 10. drawing.
  stepSystems(FramePhase::Tweens);
  stepSystems(FramePhase::Navigation);
  stepSystems(FramePhase::Animation);
  stepSystems(FramePhase::Draw);

  // 11. end of frame: destroys, then scene loads.
  endOfFrame();
  inFrame_ = false;
}

void Engine::addSystem(size_t slot, std::unique_ptr<FrameSystem> system, FramePhase phase) {
  FrameSystem* raw = system.get();
  systems_.push_back(std::move(system));
  if (slot >= systemSlots_.size()) systemSlots_.resize(slot + 1, nullptr);
  systemSlots_[slot] = raw;
  phaseSystems_[static_cast<size_t>(phase)].push_back(raw);
}

void Engine::stepSystems(FramePhase phase) {
  // By index: a system's step may create another system.
  const std::vector<FrameSystem*>& list = phaseSystems_[static_cast<size_t>(phase)];
  for (size_t i = 0; i < list.size(); ++i) list[i]->step(*this);
}

void Engine::runStarts() {
  startBatch_.clear();
  startBatch_.swap(startQueue_);
  for (Handle<Component>& h : startBatch_) {
    Component* c = h.get();
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started_ || c->destroyed_) continue;
    // Not active now: it is queued again when it becomes active and enabled.
    if (!c->enabledState_ || c->object_->destroyPending_) continue;
    c->started_ = true;
    refreshFrameReady(*c);
    c->onStart();
  }
  startBatch_.clear();
}

void Engine::runFrames() {
  const size_t count = frameList_.size();
  size_t i = 0;
  while (i < count) {
    // Most slots belong to pooled or hidden components: eight idle ones are passed at a time.
    // The bytes are read afresh each time, as an onFrame may grow the list (and move it).
    if (i + 8 <= count) {
      std::uint64_t ready8;
      std::memcpy(&ready8, frameReady_.data() + i, sizeof ready8);
      if (ready8 == 0) {
        i += 8;
        continue;
      }
    }
    for (const size_t end = std::min(i + 8, count); i < end; ++i) {
      if (!frameReady_[i]) continue;
      Component* c = frameList_[i];
      c->onFrame();
      // Nothing to do every frame: off the list, so later frames do not walk past it.
      if (c->frameless_ && c->inFrameList_) leaveFrameList(*c);
    }
  }
}

void Engine::refreshFrameReady(const Component& c) {
  // A component of an object on its way out runs no more frames; keeping that in the byte
  // spares the walk a visit to every object.
  if (c.inFrameList_) frameReady_[c.frameSlot_] = c.started_ && c.enabledState_ && !c.object_->destroyPending_;
}

void Engine::leaveFrameList(Component& c) {
  if (!c.inFrameList_) return;
  frameList_[c.frameSlot_] = nullptr;
  frameReady_[c.frameSlot_] = 0;
  c.inFrameList_ = false;
  frameListHasHoles_ = true;
}

// --- lifecycle ----------------------------------------------------------------------------------

void Engine::markLive(SceneObject& object) {
  if (!object.live_) ++liveObjects_;
  object.live_ = true;
  for (auto& c : object.children_) markLive(*c);
}

void Engine::activateComponent(Component& c) {
  if (c.destroyed_) return;
  if (!c.created_) {
    c.created_ = true;
    if (!c.inFrameList_) {
      c.inFrameList_ = true;
      c.frameSlot_ = static_cast<std::uint32_t>(frameList_.size());
      frameList_.push_back(&c);
      frameReady_.push_back(0);
    }
    c.onCreate();
  }
  if (c.enabled_ && !c.enabledState_ && c.object_->activeInHierarchy_ && !c.destroyed_) {
    c.enabledState_ = true;
    refreshFrameReady(c);
    c.onEnable();
  }
  if (c.enabledState_ && !c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    startQueue_.emplace_back(&c);
  }
}

void Engine::deactivateComponent(Component& c) {
  if (!c.enabledState_) return;
  c.enabledState_ = false;
  refreshFrameReady(c);
  c.onDisable();
}

void Engine::runActivation(SceneObject& root) {
  if (!root.live_ || !root.activeInHierarchy_) return;
  Handle<SceneObject> self(&root);
  // Components may be added, and objects activated or deactivated, by the callbacks: walk by
  // index and re-check before every step.
  for (size_t i = 0; i < root.components_.size(); ++i) {
    activateComponent(*root.components_[i]);
    if (!self || !root.activeInHierarchy_) return;
  }
  for (size_t i = 0; i < root.children_.size(); ++i) {
    SceneObject* child = root.children_[i].get();
    if (child->activeSelf_) runActivation(*child);
    if (!self || !root.activeInHierarchy_) return;
  }
}

void Engine::runDeactivation(SceneObject& root) {
  // The subtree goes onto the end of one shared buffer, so that putting an object away each
  // frame allocates nothing. A hook may deactivate another object: that nested call appends
  // its own subtree after ours and trims it off again, so we address our part by index (the
  // buffer may move) and never see theirs.
  const size_t first = deactivationScratch_.size();
  collectPreOrder(root, deactivationScratch_);
  const size_t end = deactivationScratch_.size();
  for (size_t k = first; k < end; ++k) {
    SceneObject* o = deactivationScratch_[k].get();
    if (!o || o->activeInHierarchy_) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      routines_.stopAllOwnedBy(c);
      deactivateComponent(c);
    }
  }
  deactivationScratch_.resize(first);
}

void Engine::dispatchContact(SceneObject& object, Collider& other) {
  if (!object.live_ || !object.activeInHierarchy_ || object.destroyPending_) return;
  Handle<SceneObject> self(&object);
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (!c.created_ || c.destroyed_) continue;
    c.onContact(other);
    if (!self) return;
  }
}

// --- objects ------------------------------------------------------------------------------------

Scene& Engine::sceneForNewObjects() {
  if (Scene* s = activeScene()) return *s;
  if (!scratchScene_) scratchScene_ = std::make_unique<Scene>("Untitled", -1);
  return *scratchScene_;
}

SceneObject* Engine::createObject(std::string name, SceneObject* parent) {
  if (parent) return parent->createChild(std::move(name));
  SceneObject* o = sceneForNewObjects().createRoot(std::move(name));
  markLive(*o);
  runActivation(*o);
  return o;
}

SceneObject* Engine::instantiate(const SceneObject& original, SceneObject* parent) {
  return instantiateImpl(original, parent, nullptr, nullptr);
}

SceneObject* Engine::instantiateImpl(const SceneObject& original, SceneObject* parent, const glm::vec3* position,
                                     const glm::quat* rotation) {
  // 1. Copy the object tree and map every original object to its copy.
  CloneMap map;
  std::vector<std::pair<const SceneObject*, SceneObject*>> objectPairs;
  std::function<std::unique_ptr<SceneObject>(const SceneObject&)> copyTree = [&](const SceneObject& s) {
    auto o = std::make_unique<SceneObject>(s.name_);
    o->tag_ = s.tag_;
    o->layer_ = s.layer_;
    o->activeSelf_ = s.activeSelf_;
    o->localPosition_ = s.localPosition_;
    o->localRotation_ = s.localRotation_;
    o->localScale_ = s.localScale_;
    map.objects[&s] = o.get();
    objectPairs.emplace_back(&s, o.get());
    for (auto& ch : s.children_) {
      auto c = copyTree(*ch);
      c->parent_ = o.get();
      o->children_.push_back(std::move(c));
    }
    return o;
  };
  std::unique_ptr<SceneObject> copy = copyTree(original);

  // 2. Create the components (every reference target must exist before fields are copied).
  std::vector<std::pair<const Component*, Component*>> componentPairs;
  for (auto& [src, dst] : objectPairs) {
    for (auto& c : src->components_) {
      const TypeInfo* type = c->typeInfo();
      if (!type || !type->createComponent) {
        log::warn("instantiate: component '" + std::string(c->typeName()) + "' on '" + src->name_ +
                  "' is not registered and was not copied");
        continue;
      }
      std::unique_ptr<Component> nc = type->createComponent();
      nc->type_ = type;
      nc->enabled_ = c->enabled_;
      nc->object_ = dst;
      map.components[c.get()] = nc.get();
      componentPairs.emplace_back(c.get(), nc.get());
      dst->components_.push_back(std::move(nc));
    }
  }
  ++SceneObject::componentsVersion_;

  // 3. Copy the fields, redirecting references into the copied tree.
  for (auto& [src, dst] : componentPairs)
    dst->typeInfo()->copyFields(src->typeInfo()->fromBase(const_cast<Component*>(src)),
                                dst->typeInfo()->fromBase(dst), map);

  // 4. Attach to the world and run the creation and enable steps.
  SceneObject* raw = copy.get();
  if (parent) {
    parent->adopt(std::move(copy));
  } else {
    Scene& s = sceneForNewObjects();
    copy->setSceneRecursive(&s);
    s.roots_.push_back(std::move(copy));
  }
  raw->refreshActiveInHierarchy(raw->parent_ ? raw->parent_->activeInHierarchy_ : true);
  // Placed before activation so that creation steps see the final pose.
  if (position) raw->setPosition(*position);
  if (rotation) raw->setRotation(*rotation);
  if (!parent || parent->live_) {
    markLive(*raw);
    runActivation(*raw);
  }
  return raw;
}

SceneObject* Engine::instantiate(const SceneObject& original, glm::vec3 position, glm::quat rotation,
                                 SceneObject* parent) {
  return instantiateImpl(original, parent, &position, &rotation);
}

void Engine::destroy(SceneObject* object, float delay) {
  if (!object) return;
  assert(!object->template_ && "templates are part of the content and cannot be destroyed");
  if (delay > 0) {
    delayedDestroys_.push_back({Handle<SceneObject>(object), time.now + delay});
    return;
  }
  std::function<void(SceneObject&)> mark = [&](SceneObject& o) {
    o.destroyPending_ = true;
    for (auto& c : o.components_) refreshFrameReady(*c);
    for (auto& c : o.children_) mark(*c);
  };
  mark(*object);
  destroyQueue_.emplace_back(object);
}

void Engine::destroy(Component* component) {
  if (component) componentDestroyQueue_.emplace_back(component);
}

void Engine::keepAcrossLoads(SceneObject* object) {
  if (!object) return;
  SceneObject* root = object;
  while (root->parent_) root = root->parent_;
  if (root->scene_ == keptScene_.get()) return;
  root->keptAcrossLoads_ = true;
  std::unique_ptr<SceneObject> owned = root->detach();
  if (!owned) return;
  owned->setSceneRecursive(keptScene_.get());
  keptScene_->roots_.push_back(std::move(owned));
}

void Engine::forEachObject(const std::function<void(SceneObject&)>& visit) const {
  std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
    visit(o);
    for (size_t i = 0; i < o.children_.size(); ++i) walk(*o.children_[i]);
  };
  for (auto& s : scenes_)
    for (size_t i = 0; i < s->roots_.size(); ++i) walk(*s->roots_[i]);
  for (size_t i = 0; i < keptScene_->roots_.size(); ++i) walk(*keptScene_->roots_[i]);
  if (scratchScene_)
    for (size_t i = 0; i < scratchScene_->roots_.size(); ++i) walk(*scratchScene_->roots_[i]);
}

SceneObject* Engine::findObject(std::string_view path) const {
  for (auto& s : scenes_)
    if (SceneObject* o = s->find(path)) return o;
  if (SceneObject* o = keptScene_->find(path)) return o;
  return scratchScene_ ? scratchScene_->find(path) : nullptr;
}

// --- destruction --------------------------------------------------------------------------------

void Engine::teardown(SceneObject& root) {
  std::vector<SceneObject*> objects;
  collectPreOrder(root, objects);
  for (SceneObject* o : objects) {
    o->destroyPending_ = true;
    for (auto& c : o->components_) refreshFrameReady(*c);
  }
  // Disable first, then destroy, so that no component sees a destroyed neighbour while disabling.
  for (SceneObject* o : objects)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      routines_.stopAllOwnedBy(c);
      deactivateComponent(c);
    }
  for (SceneObject* o : objects)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      routines_.stopAllOwnedBy(c);
      routines_.cancelInvokesOf(c);
      if (c.created_ && !c.destroyed_) {
        c.destroyed_ = true;
        c.onDestroy();
      }
      c.destroyed_ = true;
    }
  for (SceneObject* o : objects)
    for (auto& c : o->components_) {
      routines_.stopAllOwnedBy(*c);
      routines_.cancelInvokesOf(*c);
      leaveFrameList(*c);
    }
  // Walked again: the callbacks above may have added children to, or moved them out of, the
  // tree that is about to be freed.
  objects.clear();
  collectPreOrder(root, objects);
  for (SceneObject* o : objects)
    if (o->live_) --liveObjects_;
  std::unique_ptr<SceneObject> owned = root.detach();
  owned.reset();
}

void Engine::processDestroys() {
  for (size_t i = 0; i < delayedDestroys_.size();) {
    if (time.now >= delayedDestroys_[i].dueAt - kTimeEpsilon) {
      if (SceneObject* o = delayedDestroys_[i].object.get()) destroy(o);
      delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  // onDestroy may ask for more destruction; keep going until nothing is left.
  for (int round = 0; round < 64 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++round) {
    std::vector<Handle<Component>> components;
    components.swap(componentDestroyQueue_);
    for (auto& h : components) {
      Component* c = h.get();
      if (!c) continue;
      SceneObject& o = c->object();
      routines_.stopAllOwnedBy(*c);
      routines_.cancelInvokesOf(*c);
      deactivateComponent(*c);
      if (c->created_ && !c->destroyed_) {
        c->destroyed_ = true;
        c->onDestroy();
      }
      leaveFrameList(*c);
      auto& list = o.components_;
      list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }), list.end());
      ++SceneObject::componentsVersion_;
    }
    std::vector<Handle<SceneObject>> objects;
    objects.swap(destroyQueue_);
    for (auto& h : objects)
      if (SceneObject* o = h.get()) teardown(*o);
  }
}

void Engine::teardownScene(Scene& scene) {
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->onSceneUnloading(scene);
  while (!scene.roots_.empty()) teardown(*scene.roots_.back());
}

void Engine::endOfFrame() {
  processDestroys();
  if (frameListHasHoles_) {
    size_t kept = 0;
    for (size_t i = 0; i < frameList_.size(); ++i) {
      Component* c = frameList_[i];
      if (!c) continue;
      c->frameSlot_ = static_cast<std::uint32_t>(kept);
      frameList_[kept] = c;
      frameReady_[kept] = frameReady_[i];
      ++kept;
    }
    frameList_.resize(kept);
    frameReady_.resize(kept);
    frameListHasHoles_ = false;
  }
  processLoads(false);
}

// --- scenes -------------------------------------------------------------------------------------

void Engine::setBuildList(std::vector<BuildEntry> entries) { buildList_ = std::move(entries); }

int Engine::buildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i].name == name) return static_cast<int>(i);
  return -1;
}

void Engine::loadScene(int buildIndex, LoadMode mode, bool background) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    log::warn("scene load refused: build index " + std::to_string(buildIndex) + " is not in the build list (0.." +
              std::to_string(static_cast<int>(buildList_.size()) - 1) + ")");
    return;
  }
  // A request made between frames belongs to the next frame.
  const uint64_t frame = inFrame_ ? time.frame : time.frame + 1;
  pendingLoads_.push_back({buildIndex, mode, frame + (background ? 1 : 0)});
}

void Engine::loadScene(std::string_view name, LoadMode mode, bool background) {
  int index = buildIndexOf(name);
  if (index < 0) {
    log::warn("scene load refused: no scene named '" + std::string(name) + "' in the build list");
    return;
  }
  loadScene(index, mode, background);
}

void Engine::unloadScene(std::string_view name) { pendingUnloads_.emplace_back(name); }

void Engine::flushSceneLoads() { processLoads(true); }

Scene* Engine::activeScene() const { return scenes_.empty() ? nullptr : scenes_.front().get(); }

void Engine::processLoads(bool force) {
  for (size_t i = 0; i < pendingUnloads_.size(); ++i) {
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s->name() == pendingUnloads_[i]; });
    if (it == scenes_.end()) continue;
    teardownScene(**it);
    scenes_.erase(it);
  }
  pendingUnloads_.clear();

  std::vector<PendingLoad> due;
  for (size_t i = 0; i < pendingLoads_.size();) {
    if (force || pendingLoads_[i].notBeforeFrame <= time.frame) {
      due.push_back(pendingLoads_[i]);
      pendingLoads_.erase(pendingLoads_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  bool replaced = false;
  for (const PendingLoad& load : due) replaced |= performLoad(load) && load.mode == LoadMode::Replace;
  if (replaced) releaseFreedMemory();
}

bool Engine::performLoad(const PendingLoad& load) {
  const BuildEntry& entry = buildList_[static_cast<size_t>(load.buildIndex)];
  // Build the new scene completely before touching the old ones, so a bad file leaves them be.
  auto scene = std::make_unique<Scene>(entry.name, load.buildIndex);
  std::string error;
  if (!entry.build || !entry.build(*scene, &error)) {
    loadError_ = error.empty() ? "scene '" + entry.name + "' could not be built" : error;
    log::warn(loadError_);
    return false;
  }
  if (load.mode == LoadMode::Replace) {
    for (auto& s : scenes_) teardownScene(*s);
    scenes_.clear();
    if (scratchScene_) {
      teardownScene(*scratchScene_);
      scratchScene_.reset();
    }
    // Pending starts and delayed destroys of the old scenes are moot now.
    delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                          [](const DelayedDestroy& d) { return !d.object; }),
                           delayedDestroys_.end());
  }
  Scene* raw = scene.get();
  scenes_.push_back(std::move(scene));
  // Every object exists now; run the creation and enable steps in scene order.
  for (auto& root : raw->roots_) {
    root->refreshActiveInHierarchy(true);
    markLive(*root);
  }
  std::vector<Handle<SceneObject>> roots;
  for (auto& root : raw->roots_) roots.emplace_back(root.get());
  for (auto& h : roots)
    if (SceneObject* r = h.get()) runActivation(*r);
  return true;
}

// --- application --------------------------------------------------------------------------------

void Engine::notifyPause(bool paused) {
  forEachObject([&](SceneObject& o) {
    if (!o.activeInHierarchy_ || !o.live_) return;
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (c.enabledState_) c.onPause(paused);
    }
  });
}

void Engine::notifyQuit() {
  forEachObject([&](SceneObject& o) {
    if (!o.activeInHierarchy_ || !o.live_) return;
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (c.enabledState_) c.onQuit();
    }
  });
}

}  // namespace fc
