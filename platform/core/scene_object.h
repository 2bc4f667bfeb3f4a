#pragma once
// SceneObject: a node of a loaded scene.
//
// Holds a name, a tag, a layer (0..31), an active flag, a transform (local position, rotation
// as a quaternion with Euler access in degrees, scale; world values derived through the
// parents), an ordered list of children (owned) and the attached components (owned).
// World values are cached: a change of the local transform or of the parent marks the object
// and its subtree out of date, and the next read recomputes them once. transformVersion() lets
// per-frame code skip the objects that did not move.
// Objects are created by the engine (scene loads, instantiate, createObject) and destroyed by
// it at the end of a frame; game code refers to them through Handle<SceneObject>.
//
// Rotations use Y-up axes with +z as an object's forward direction; Euler angles are applied
// in the order z, then x, then y (yaw last), in degrees.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"
#include "platform/core/component_cast.h"
#include "platform/core/handle.h"

namespace fc {

class Scene;
class Engine;

enum class Space { World, Local };

class SceneObject : public HandleTarget {
 public:
  explicit SceneObject(std::string name = "Object");
  ~SceneObject() override;

  // --- identity ---------------------------------------------------------------------------
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer);

  // --- activity ---------------------------------------------------------------------------
  bool activeSelf() const { return activeSelf_; }
  /// Active itself and all its parents.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Runs the enable/disable (and first creation) steps of the components that change state.
  void setActive(bool active);

  // --- transform --------------------------------------------------------------------------
  glm::vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(glm::vec3 p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    transformChanged();
  }
  glm::quat localRotation() const { return localRotation_; }
  void setLocalRotation(glm::quat q) { storeLocalRotation(glm::normalize(q)); }
  glm::vec3 localEulerAngles() const;            ///< degrees
  void setLocalEulerAngles(glm::vec3 degrees);
  glm::vec3 localScale() const { return localScale_; }
  void setLocalScale(glm::vec3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    transformChanged();
  }

  glm::vec3 position() const;                     ///< world position
  void setPosition(glm::vec3 world);
  glm::quat rotation() const;                     ///< world rotation
  void setRotation(glm::quat world);
  glm::vec3 eulerAngles() const;                  ///< world rotation in degrees
  void setEulerAngles(glm::vec3 degrees);
  glm::vec3 lossyScale() const;                   ///< world scale (ignores shear)

  glm::mat4 localMatrix() const;
  glm::mat4 localToWorld() const;
  glm::mat4 worldToLocal() const;
  /// Changes whenever this object's world position, rotation or scale may have changed: its own
  /// local transform, a parent's, or its parent itself. Values are unique across all objects,
  /// so a cache that remembers (object, version) also notices a different object.
  std::uint64_t transformVersion() const {
    refreshWorld();
    return worldVersion_;
  }
  glm::vec3 transformPoint(glm::vec3 local) const { return glm::vec3(localToWorld() * glm::vec4(local, 1)); }
  glm::vec3 inverseTransformPoint(glm::vec3 world) const { return glm::vec3(worldToLocal() * glm::vec4(world, 1)); }
  glm::vec3 forward() const;  ///< world +z of this object
  glm::vec3 up() const;
  glm::vec3 right() const;

  void translate(glm::vec3 delta, Space space = Space::Local);
  /// Turns by `degrees` about `axis` (in local or world space).
  void rotate(glm::vec3 axis, float degrees, Space space = Space::Local);
  /// Turns so that forward points at `target` (world point), keeping `up` as close as possible.
  void lookAt(glm::vec3 target, glm::vec3 up = {0, 1, 0});

  // --- hierarchy --------------------------------------------------------------------------
  SceneObject* parent() const { return parent_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  /// Child by index; asserts on a bad index.
  SceneObject* child(int index) const;
  /// Child by index, or nullptr when out of range.
  SceneObject* childOrNull(int index) const;
  int siblingIndex() const;
  /// Moves this object under `newParent` (nullptr: a root of its scene), appended last.
  /// With keepWorldPose the world position, rotation and scale stay as they were.
  void setParent(SceneObject* newParent, bool keepWorldPose = true);
  /// Descendant by a path of names separated by '/', e.g. "Body/Arm"; nullptr if absent.
  SceneObject* find(std::string_view path) const;
  /// "/Root/Child/Grandchild" within its scene.
  std::string path() const;
  bool isChildOf(const SceneObject* ancestor) const;
  /// Goes up whenever any object anywhere gets a new parent (or none): layouts that depend on
  /// the hierarchy compare it to know whether they may be out of date.
  static std::uint64_t hierarchyVersion() { return hierarchyVersion_; }
  /// Goes up whenever a component is added to or removed from any object.
  static std::uint64_t componentsVersion() { return componentsVersion_; }

  // --- components -------------------------------------------------------------------------
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = componentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = componentCast<T>(c.get())) out.push_back(t);
    return out;
  }
  /// Calls f(T&) for every T on this object without collecting them first (nothing is
  /// allocated, so it suits per-frame code). Components added by f are visited too.
  template <class T, class F>
  void forEachComponent(F&& f) const {
    for (size_t i = 0; i < components_.size(); ++i)
      if (auto* t = componentCast<T>(components_[i].get())) f(*t);
  }
  /// First T on this object or a descendant (depth first); inactive ones only if asked.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (auto& ch : children_)
      if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (T* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  /// Attaches a new component; on a live object its creation and enable steps run at once.
  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    return static_cast<T*>(addComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component* addComponent(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // --- lifetime ---------------------------------------------------------------------------
  Scene* scene() const { return scene_; }
  /// A template: lives in a scene's template library, never gets lifecycle calls.
  bool isTemplate() const { return template_; }
  /// Part of the running world (its components get lifecycle calls).
  bool isLive() const { return live_; }
  /// Destruction was requested; it happens at the end of the frame.
  bool destroyPending() const { return destroyPending_; }

  /// Creates a child (not live until attached to a live tree; see Engine::createObject).
  SceneObject* createChild(std::string name);

 private:
  friend class Engine;
  friend class Scene;
  friend class SceneBuilder;

  static inline std::uint64_t hierarchyVersion_ = 0;
  static inline std::uint64_t componentsVersion_ = 0;
  static inline std::uint64_t transformStamp_ = 0;

  /// Takes a rotation that is unit length already.
  void storeLocalRotation(glm::quat q) {
    if (q == localRotation_) return;
    localRotation_ = q;
    transformChanged();
  }
  /// Marks the world values of this object and its subtree out of date.
  void transformChanged() {
    if (!worldDirty_) markWorldDirty();
  }
  void markWorldDirty();
  void refreshWorld() const {
    if (worldDirty_) computeWorld();
  }
  void computeWorld() const;

  void refreshActiveInHierarchy(bool parentActive);
  void setSceneRecursive(Scene* scene);
  std::unique_ptr<SceneObject> detach();
  void adopt(std::unique_ptr<SceneObject> child, int index = -1);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool template_ = false;
  bool live_ = false;
  bool destroyPending_ = false;
  bool keptAcrossLoads_ = false;

  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1, 0, 0, 0};
  glm::vec3 localScale_{1.0f};

  // The world values derived from the parents. While one object is out of date its whole
  // subtree is, so marking stops at an object already marked and a read only walks up.
  struct WorldPose {
    glm::mat4 matrix{1.0f};
    glm::mat4 inverse{1.0f};  // valid while inverseValid
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
    bool inverseValid = false;
  };
  mutable WorldPose world_;
  mutable bool worldDirty_ = true;
  std::uint64_t worldVersion_ = ++transformStamp_;

  SceneObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

using ObjectRef = Handle<SceneObject>;

/// Euler degrees (applied z, x, y) to a quaternion and back.
glm::quat quatFromEulerDegrees(glm::vec3 degrees);
glm::vec3 eulerDegreesFromQuat(glm::quat q);

}  // namespace fc
