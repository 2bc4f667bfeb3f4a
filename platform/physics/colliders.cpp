/*
 * Hands a collider's enable, disable and destroy over to the PhysicsSystem and registers the
 * serialised fields. Enabling asks for the system outright, while disabling and destroying look it
 * up first and do nothing if there is none.
 */
#include "platform/physics/colliders.h"

#include "platform/core/engine.h"
#include "platform/core/type_registry.h"
#include "platform/physics/physics_system.h"

namespace fc {

void Collider::onEnable() { engine().system<PhysicsSystem>().enableCollider(*this); }

void Collider::onDisable() {
  if (PhysicsSystem* system = engine().findSystem<PhysicsSystem>()) system->disableCollider(*this);
}

void Collider::onDestroy() {
  if (PhysicsSystem* system = engine().findSystem<PhysicsSystem>()) system->removeCollider(*this);
}

FC_REGISTER_COMPONENT(Collider) {
  type.field("isTrigger", &Collider::isTrigger)
      .field("center", &Collider::center)
      .field("collidesWith", &Collider::collidesWith);
}

// Naming Collider as the base brings in the shared fields registered above, so only the box's own
// field is added here.
FC_REGISTER_COMPONENT(BoxCollider) { type.base<Collider>().field("size", &BoxCollider::size); }

FC_REGISTER_COMPONENT(SphereCollider) { type.base<Collider>().field("radius", &SphereCollider::radius); }

FC_REGISTER_COMPONENT(CapsuleCollider) {
  type.base<Collider>().field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height);
}

}  // namespace fc
