/*
 * Keeps the physics world's body in step with the component's mass settings and reads its
 * velocities back. Enabling and disabling hand the component to PhysicsSystem, a friend that can
 * reach the private id_. While that id is invalid, the setters only store their value and the
 * getters return zero.
 */
#include "platform/physics/rigid_body.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/physics/physics_system.h"

namespace fc {

void Rigidbody::setMass(float newMass) {
  // NaN fails every comparison, so the sign test alone would let it through.
  if (!std::isfinite(newMass) || newMass < 0.0f) {
    log::warn("Rigidbody on '" + object().name() + "': setMass refused " + std::to_string(newMass) +
              ", expected a number >= 0");
    return;
  }
  mass = newMass;
  if (!id_.valid()) return;
  PhysicsSystem& system = engine().system<PhysicsSystem>();
  // The mass is noted as synced only once the world accepts it.
  if (syncedMass_ != effectiveMass() && system.world().setMass(id_, effectiveMass())) syncedMass_ = effectiveMass();
}

void Rigidbody::setKinematic(bool kinematic) {
  isKinematic = kinematic;
  if (!id_.valid()) return;
  PhysicsSystem& system = engine().system<PhysicsSystem>();
  // With mass 5, turning kinematic on sends 0 and turning it off sends 5 again.
  if (syncedMass_ != effectiveMass() && system.world().setMass(id_, effectiveMass())) syncedMass_ = effectiveMass();
}

glm::vec3 Rigidbody::velocity() const {
  PhysicsSystem* system = engine().findSystem<PhysicsSystem>();
  if (!system || !id_.valid()) return glm::vec3(0.0f);
  return system->world().linearVelocity(id_).value_or(glm::vec3(0.0f));
}

glm::vec3 Rigidbody::angularVelocity() const {
  PhysicsSystem* system = engine().findSystem<PhysicsSystem>();
  if (!system || !id_.valid()) return glm::vec3(0.0f);
  return system->world().angularVelocity(id_).value_or(glm::vec3(0.0f));
}

void Rigidbody::onEnable() { engine().system<PhysicsSystem>().enableBody(*this); }

void Rigidbody::onDisable() {
  if (PhysicsSystem* system = engine().findSystem<PhysicsSystem>()) system->disableBody(*this);
}

FC_REGISTER_COMPONENT(Rigidbody) {
  type.field("mass", &Rigidbody::mass).field("isKinematic", &Rigidbody::isKinematic);
}

}  // namespace fc
