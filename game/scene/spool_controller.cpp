/*
 * Turns held keys into a motor speed: the start call finds the hinge, and each frame then takes a
 * copy of its motor, changes one field and writes it back.
 */
#include "game/scene/spool_controller.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(SpoolController) {
  type.field("joint", &SpoolController::joint).field("speed", &SpoolController::speed);
}

void SpoolController::onStart() {
  joint = object().getComponent<HingeJoint>();
  if (!joint) log::warn("SpoolController '" + object().name() + "': needs a HingeJoint on the same object; the spool stays still");
}

void SpoolController::onFrame() {
  HingeJoint* hinge = joint.get();
  if (!hinge) return;
  const Input& input = engine().input;
  HingeMotor motor = hinge->motor();
  // Down is tested first, so with both keys held and speed 80 the target is -80.
  if (input.keyHeld(Key::Down)) motor.targetVelocity = -speed;
  else if (input.keyHeld(Key::Up)) motor.targetVelocity = speed;
  else motor.targetVelocity = 0;
  hinge->setMotor(motor);
}

}  // namespace fc
