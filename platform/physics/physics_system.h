#pragma once
// PhysicsSystem: the scene-side owner of the PhysicsWorld. Collider, Rigidbody and HingeJoint
// components register with it; game code asks it for ray casts and 2D point hits.
//
// Reach it as `engine().system<PhysicsSystem>()`. Each frame, in the contacts phase:
//   1. bodies      Rigidbody mass / kinematic changes reach the world; kinematic bodies (and
//                  dynamic ones whose object was moved by game code) take their object's pose
//   2. dynamics    the bodies advance by the frame's scaled delta (paused with time.scale 0)
//   3. follow      objects of dynamic bodies take the body's pose
//   4. colliders   every active, enabled collider takes its object's world position, rotation
//                  and lossy scale (and any change of shape, layer, mask or trigger flag)
//   5. contacts    pairs that started touching are sent to both objects (onContact), each
//                  seeing the other side's collider
// Contacts therefore see where bodies are after this frame's step, and objects moved in
// onFrame are seen by the next frame's contacts. Queries sync the colliders first, so a ray
// cast right after moving an object sees it where it is now.
//
// Limits: two colliders on the same object never report each other. A contact pair is judged
// once before it is sent: if the first side's handler disables the other collider, the other
// side still hears of that contact (but of no later ones). Collider pointers in hits and
// contacts are valid for the rest of the frame only; keep Handle<Collider> beyond that.
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/physics/physics_world.h"

namespace fc {

class Collider;
class Rigidbody;
class HingeJoint;

struct RaycastHit {
  Collider* collider = nullptr;  ///< valid for the rest of the frame
  glm::vec3 point{0.0f};         ///< world position of the hit
  glm::vec3 normal{0.0f};        ///< unit surface normal, facing the ray's origin side
  float distance = 0.0f;         ///< from the ray origin, world units
};

class PhysicsSystem : public FrameSystem {
 public:
  static constexpr FramePhase kPhase = FramePhase::Contacts;

  PhysicsSystem();
  ~PhysicsSystem() override;

  void step(Engine& engine) override;

  // --- queries -----------------------------------------------------------------------------

  /// Nearest active, enabled collider (triggers included) on a layer in `layerMask` along the
  /// ray. `direction` need not be unit length. Rays that start inside a shape do not hit it.
  /// To pick with the pointer, build the ray with the camera's screenPointToRay and pass its
  /// origin and direction here.
  std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction,
                                    float maxDistance = std::numeric_limits<float>::infinity(),
                                    LayerMask layerMask = kAllLayers);
  /// A collider whose shape, projected on the x/y plane, contains `point` (z ignored); the one
  /// reaching furthest towards +z wins. For 2D widgets laid out in the x/y plane.
  Collider* overlapPoint2D(glm::vec2 point, LayerMask layerMask = kAllLayers);

  /// The collider component behind a world id, or nullptr if it is gone.
  Collider* colliderOf(ColliderId id) const;
  /// Direct access for tests and tools; components own their world entries.
  PhysicsWorld& world() { return world_; }

  // --- used by the components (not by game code) -------------------------------------------
  void enableCollider(Collider& collider);
  void disableCollider(Collider& collider);
  void removeCollider(Collider& collider);
  void enableBody(Rigidbody& body);
  void disableBody(Rigidbody& body);
  void enableHinge(HingeJoint& hinge);
  void disableHinge(HingeJoint& hinge);

 private:
  void stepBodies(float dt);
  void syncColliders();
  /// Brings one collider's world entry up to date with its component and object.
  void syncCollider(Collider& collider);
  ColliderId addToWorld(Collider& collider);
  void dispatchContacts(Engine& engine);
  /// Creates the world hinge once its body exists; drops it if the body was replaced.
  void refreshHinge(HingeJoint& hinge, bool warnIfAlone = false);

  PhysicsWorld world_;
  std::unordered_map<ColliderId, Handle<Collider>> colliders_;
  std::vector<Handle<Rigidbody>> bodies_;
  std::vector<Handle<HingeJoint>> hinges_;
  std::vector<ContactEvent> events_;
  std::vector<Collider*> liveColliders_;  // syncColliders' snapshot, kept to reuse its storage
};

}  // namespace fc
