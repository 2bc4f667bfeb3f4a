/*
 * Keeps the motor settings on the component and passes them to the physics world when a setter
 * changes them. Making and removing the hinge is left to PhysicsSystem; until it exists, the
 * setters only store their values.
 */
#include "platform/physics/hinge_joint.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/physics/physics_system.h"

namespace fc {

void HingeJoint::setMotor(const HingeMotor& motor) {
  if (!std::isfinite(motor.targetVelocity) || !std::isfinite(motor.force) || motor.force < 0.0f) {
    log::warn("HingeJoint on '" + object().name() +
              "': setMotor refused, expected a finite targetVelocity and a force >= 0");
    return;
  }
  motor_ = motor;
  pushMotor();
}

void HingeJoint::setUseMotor(bool on) {
  useMotor_ = on;
  pushMotor();
}

HingeMotor HingeJoint::effectiveMotor() const {
  HingeMotor m = motor_;
  // The world has no useMotor of its own, so switching it off is sent as free spin: freeSpin false
  // with useMotor false gives true. The change is made on a copy, so motor() still returns what
  // was set.
  m.freeSpin = motor_.freeSpin || !useMotor_;
  return m;
}

void HingeJoint::pushMotor() {
  // No hinge yet, so there is nothing to update.
  if (!id_.valid()) return;
  if (PhysicsSystem* system = engine().findSystem<PhysicsSystem>()) system->world().setMotor(id_, effectiveMotor());
}

float HingeJoint::angle() const {
  PhysicsSystem* system = engine().findSystem<PhysicsSystem>();
  return system && id_.valid() ? system->world().hingeAngle(id_) : 0.0f;
}

void HingeJoint::onEnable() { engine().system<PhysicsSystem>().enableHinge(*this); }

void HingeJoint::onDisable() {
  if (PhysicsSystem* system = engine().findSystem<PhysicsSystem>()) system->disableHinge(*this);
}

FC_REGISTER_RECORD(HingeMotor) {
  type.field("targetVelocity", &HingeMotor::targetVelocity)
      .field("force", &HingeMotor::force)
      .field("freeSpin", &HingeMotor::freeSpin);
}

FC_REGISTER_COMPONENT(HingeJoint) {
  type.field("axis", &HingeJoint::axis)
      .field("anchor", &HingeJoint::anchor)
      .field("motor", HingeJoint::motorField())
      .field("useMotor", HingeJoint::useMotorField());
}

}  // namespace fc
