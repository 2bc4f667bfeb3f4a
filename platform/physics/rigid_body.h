#pragma once
// Rigidbody: puts its object under the physics sim (gravity, hinges, other bodies).
//
// The body is made when the component is enabled on an active object, at the object's world
// pose. Its shape is the object's first Collider (scaled by the object's lossy scale at that
// moment, centred on the object's origin: the collider's `center` does not apply to the body),
// or a sphere of radius 0.5 when the object has none. Bodies collide with each other only;
// colliders stay what they are (triggers and query targets) and follow the object as usual.
//
// Dynamic (not kinematic, mass > 0): the object follows the body after each dynamics step;
// moving the object from code teleports the body there (velocities kept).
// Kinematic, or mass 0: the body does not move by itself; a kinematic body follows its object.
// Disabling the component removes the body (and the hinges on it); enabling makes a new one.
#include "platform/core/component.h"
#include "platform/physics/physics_types.h"

namespace fc {

class Rigidbody : public Component {
 public:
  /// In the game's mass unit (only ratios matter); >= 0, 0 makes the body static.
  float mass = 1.0f;
  bool isKinematic = false;

  /// Changes the mass now (also at runtime); a negative or non-finite mass is refused with a
  /// warning and the old one kept. Writing `mass` directly takes effect at the next step.
  void setMass(float newMass);
  void setKinematic(bool kinematic);

  /// Units per second and degrees per second (world axes); zero without a body.
  glm::vec3 velocity() const;
  glm::vec3 angularVelocity() const;
  /// The world body; invalid while the component is disabled or the object inactive.
  BodyId bodyId() const { return id_; }

  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsSystem;
  /// The mass the world should have: 0 while kinematic.
  float effectiveMass() const { return isKinematic ? 0.0f : mass; }

  BodyId id_;
  float syncedMass_ = 0.0f;  // effective mass last given to the world (or refused)
  // The object's world pose as the system last left it; any other pose means game code moved it.
  glm::vec3 followedPosition_{0.0f};
  glm::quat followedRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace fc
