/*
 * Implements the scene tree: cached transforms, ownership of children, active flags and attached
 * components. Local values are the stored truth; setters mark the subtree out of date, and a read
 * recomputes from the topmost stale parent down. World setters convert into the parent's space and
 * store local values. Structural changes move the owning pointer between lists, then refresh the
 * active flags, and only then let the engine run activation or deactivation on live objects.
 */
#include "platform/core/scene_object.h"

#include <algorithm>
#include <cassert>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/type_registry.h"

namespace fc {

glm::quat quatFromEulerDegrees(glm::vec3 d) {
  glm::vec3 r = glm::radians(d);
  return glm::normalize(glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z)));
}

glm::vec3 eulerDegreesFromQuat(glm::quat q) {
  float y, x, z;
  glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(q)), y, x, z);
  glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
  // Report angles in [0, 360) the way editors show them.
  for (int i = 0; i < 3; ++i) {
    // fmod keeps the sign, so -90 becomes 270. A tiny negative such as -0.0001 would read as
    // 359.9999 and is reported as 0 instead.
    float a = std::fmod(d[i], 360.0f);
    if (a < 0) a += 360.0f;
    if (a > 359.9995f) a = 0;
    d[i] = a;
  }
  return d;
}

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}
SceneObject::~SceneObject() {
  // Components go first so that they never see a half-destroyed subtree.
  components_.clear();
  children_.clear();
}

void SceneObject::setLayer(int layer) {
  assert(layer >= 0 && layer < 32 && "layers are 0..31");
  layer_ = layer;
}

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  const bool wasActive = activeInHierarchy_;
  activeSelf_ = active;
  // Flags of the whole subtree are updated before the engine is called. Under an inactive parent
  // activeInHierarchy_ stays false, so neither engine call follows.
  refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
  if (!live_ || !Engine::hasCurrent()) return;
  if (!wasActive && activeInHierarchy_) Engine::current().runActivation(*this);
  if (wasActive && !activeInHierarchy_) Engine::current().runDeactivation(*this);
}

void SceneObject::refreshActiveInHierarchy(bool parentActive) {
  activeInHierarchy_ = parentActive && activeSelf_;
  for (auto& c : children_) c->refreshActiveInHierarchy(activeInHierarchy_);
}

// --- transform ------------------------------------------------------------------------------

glm::vec3 SceneObject::localEulerAngles() const { return eulerDegreesFromQuat(localRotation_); }
void SceneObject::setLocalEulerAngles(glm::vec3 d) { storeLocalRotation(quatFromEulerDegrees(d)); }

void SceneObject::markWorldDirty() {
  worldDirty_ = true;
  world_.inverseValid = false;
  // Further changes before the next read keep this stamp, because transformChanged skips an object
  // already marked. transformVersion refreshes first, so that a change after it is stamped again.
  worldVersion_ = ++transformStamp_;
  for (auto& c : children_)
    if (!c->worldDirty_) c->markWorldDirty();
}

void SceneObject::computeWorld() const {
  // The same arithmetic as walking up the parents on every read, so a cached value is exactly
  // what a fresh computation gives.
  if (parent_) {
    // The parent must be current before its pose is used; this recurses upward until it meets an
    // object that is up to date.
    parent_->refreshWorld();
    const WorldPose& p = parent_->world_;
    world_.matrix = p.matrix * localMatrix();
    world_.position = glm::vec3(p.matrix * glm::vec4(localPosition_, 1));
    world_.rotation = glm::normalize(p.rotation * localRotation_);
    // Scales multiply per axis, so shear from a rotated child under uneven scale appears in the
    // matrix only.
    world_.scale = p.scale * localScale_;
  } else {
    world_.matrix = localMatrix();
    world_.position = localPosition_;
    world_.rotation = localRotation_;
    world_.scale = localScale_;
  }
  worldDirty_ = false;
}

// Scale applies first, then rotation, then translation: with scale 2, no rotation and position
// (5,0,0), point (1,0,0) lands on (7,0,0).
glm::mat4 SceneObject::localMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

glm::mat4 SceneObject::localToWorld() const {
  refreshWorld();
  return world_.matrix;
}

glm::mat4 SceneObject::worldToLocal() const {
  refreshWorld();
  // The inverse is computed on first demand and kept until markWorldDirty clears the flag.
  if (!world_.inverseValid) {
    world_.inverse = glm::inverse(world_.matrix);
    world_.inverseValid = true;
  }
  return world_.inverse;
}

glm::vec3 SceneObject::position() const {
  refreshWorld();
  return world_.position;
}

void SceneObject::setPosition(glm::vec3 world) {
  setLocalPosition(parent_ ? glm::vec3(parent_->worldToLocal() * glm::vec4(world, 1)) : world);
}

glm::quat SceneObject::rotation() const {
  refreshWorld();
  return world_.rotation;
}

void SceneObject::setRotation(glm::quat world) {
  world = glm::normalize(world);
  // World rotation is parent times local, so the local part is the parent's inverse times the
  // world rotation.
  storeLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world);
}

glm::vec3 SceneObject::eulerAngles() const { return eulerDegreesFromQuat(rotation()); }
void SceneObject::setEulerAngles(glm::vec3 d) { setRotation(quatFromEulerDegrees(d)); }

glm::vec3 SceneObject::lossyScale() const {
  refreshWorld();
  return world_.scale;
}

glm::vec3 SceneObject::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 SceneObject::up() const { return rotation() * glm::vec3(0, 1, 0); }
glm::vec3 SceneObject::right() const { return rotation() * glm::vec3(1, 0, 0); }

void SceneObject::translate(glm::vec3 delta, Space space) {
  if (space == Space::World) {
    setPosition(position() + delta);
  } else {
    // The delta is turned by the local rotation but not scaled, then added in the parent's space.
    setLocalPosition(localPosition_ + localRotation_ * delta);
  }
}

void SceneObject::rotate(glm::vec3 axis, float degrees, Space space) {
  glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  if (space == Space::Local) {
    // Multiplying on the right turns about the object's own axes; the world case multiplies on the
    // left.
    storeLocalRotation(glm::normalize(localRotation_ * turn));
  } else {
    setRotation(turn * rotation());
  }
}

void SceneObject::lookAt(glm::vec3 target, glm::vec3 upHint) {
  glm::vec3 dir = target - position();
  // A target at the object's own position gives no direction, so the rotation stays unchanged.
  if (glm::length(dir) < 1e-6f) return;
  dir = glm::normalize(dir);
  // A hint within about 0.8 degrees of the view line, either way, cannot define a sideways axis.
  // Looking straight up with the default hint therefore uses +z.
  if (std::abs(glm::dot(dir, glm::normalize(upHint))) > 0.9999f) upHint = {0, 0, 1};
  // The left-handed variant points +z along dir, which matches forward().
  setRotation(glm::quatLookAtLH(dir, upHint));
}

// --- hierarchy ------------------------------------------------------------------------------

SceneObject* SceneObject::child(int index) const {
  assert(index >= 0 && index < childCount() && "child index out of range; check childCount() first");
  return children_[static_cast<size_t>(index)].get();
}

SceneObject* SceneObject::childOrNull(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)].get();
}

int SceneObject::siblingIndex() const {
  // An object with neither parent nor scene searches its own children, where it cannot be, and so
  // gets -1. So does a template root, which is not among roots_.
  const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

bool SceneObject::isChildOf(const SceneObject* ancestor) const {
  for (const SceneObject* p = parent_; p; p = p->parent_)
    if (p == ancestor) return true;
  return false;
}

// Takes the object out of its owner's list and passes ownership to the caller; discarding the
// result destroys the object. scene_ is kept, since setParent needs it to make a root. Returns
// null if nothing owns the object.
std::unique_ptr<SceneObject> SceneObject::detach() {
  std::vector<std::unique_ptr<SceneObject>>* list = nullptr;
  if (parent_) {
    list = &parent_->children_;
  } else if (scene_) {
    list = template_ ? &scene_->templates_ : &scene_->roots_;
  }
  if (!list) return nullptr;
  // From the back: teardown removes the last objects first, so this stays linear.
  for (size_t i = list->size(); i-- > 0;) {
    if ((*list)[i].get() == this) {
      std::unique_ptr<SceneObject> self = std::move((*list)[i]);
      list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
      parent_ = nullptr;
      ++hierarchyVersion_;
      transformChanged();
      return self;
    }
  }
  return nullptr;
}

void SceneObject::adopt(std::unique_ptr<SceneObject> child, int index) {
  ++hierarchyVersion_;
  child->parent_ = this;
  child->transformChanged();
  child->setSceneRecursive(scene_);
  // The default index of -1, or one past the end of the list, appends.
  if (index < 0 || index > childCount()) {
    children_.push_back(std::move(child));
  } else {
    children_.insert(children_.begin() + index, std::move(child));
  }
}

void SceneObject::setSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->setSceneRecursive(scene);
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPose) {
  // Passing nullptr for an existing root is not a shortcut: it is detached and appended as the
  // last root.
  if (newParent == parent_ && newParent) return;
  assert((!newParent || (newParent != this && !newParent->isChildOf(this))) &&
         "setParent would make an object its own ancestor");
  // The world pose has to be read before detach, which cuts the parent link it is derived from.
  glm::vec3 worldPos = position();
  glm::quat worldRot = rotation();
  glm::vec3 worldScale = lossyScale();
  const bool wasActive = activeInHierarchy_;

  std::unique_ptr<SceneObject> self = detach();
  assert(self && "setParent on an object that no scene or parent owns");
  if (newParent) {
    newParent->adopt(std::move(self));
  } else if (scene_) {
    scene_->roots_.push_back(std::move(self));
  }
  if (keepWorldPose) {
    setPosition(worldPos);
    setRotation(worldRot);
    glm::vec3 parentScale = parent_ ? parent_->lossyScale() : glm::vec3(1);
    // Divides the parent's scale out per axis: world 6 under parent 2 gives local 3, and under -2
    // gives -3. The lower bound avoids division by zero; a zero parent axis yields 0, because
    // sign(0) is 0.
    setLocalScale(worldScale / glm::max(glm::abs(parentScale), glm::vec3(1e-6f)) * glm::sign(parentScale));
  }
  refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
  if (live_ && Engine::hasCurrent()) {
    if (!wasActive && activeInHierarchy_) Engine::current().runActivation(*this);
    if (wasActive && !activeInHierarchy_) Engine::current().runDeactivation(*this);
  }
}

SceneObject* SceneObject::find(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "Body//Arm" equals "Body/Arm" and an empty path returns this
    // object.
    if (part.empty() || part == ".") continue;
    // Going above the root ends the search with nullptr.
    if (part == "..") {
      cur = cur->parent_;
      if (!cur) return nullptr;
      continue;
    }
    const SceneObject* next = nullptr;
    // The first child with the name wins; there is no return to a later sibling of the same name
    // if the rest of the path fails.
    for (auto& c : cur->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<SceneObject*>(cur);
}

std::string SceneObject::path() const {
  std::string p = parent_ ? parent_->path() : std::string();
  return p + "/" + name_;
}

SceneObject* SceneObject::createChild(std::string name) {
  auto child = std::make_unique<SceneObject>(std::move(name));
  SceneObject* raw = child.get();
  child->template_ = template_;
  adopt(std::move(child));
  // A new object starts with its active flag true, so it must take over the parent's state before
  // activation.
  raw->refreshActiveInHierarchy(activeInHierarchy_);
  if (live_ && Engine::hasCurrent()) {
    // Marked live before activation, so steps run there already see a live object.
    Engine::current().markLive(*raw);
    Engine::current().runActivation(*raw);
  }
  return raw;
}

// --- components ------------------------------------------------------------------------------

Component* SceneObject::addComponent(std::unique_ptr<Component> component) {
  assert(component && "addComponent needs a component");
  Component* raw = component.get();
  raw->object_ = this;
  // typeid on the dereferenced pointer gives the most derived type, even though the component
  // arrives as a base pointer. A type set earlier is kept.
  if (!raw->type_) raw->type_ = TypeRegistry::instance().find(std::type_index(typeid(*raw)));
  raw->castRow();
  components_.push_back(std::move(component));
  ++componentsVersion_;
  // Runs after the component is stored, so its activation can already find it through
  // getComponent. raw stays valid if the vector grows, since only the owning pointers move.
  if (live_ && activeInHierarchy_ && Engine::hasCurrent()) Engine::current().activateComponent(*raw);
  return raw;
}

}  // namespace fc
