#pragma once
// HingeJoint: pins its object's Rigidbody to the world on an axis, with an optional motor
// (wheels, pulleys, doors).
//
// Needs a Rigidbody on the same object; without one it logs once and does nothing. The hinge
// is made as soon as both are enabled (in either order), from `axis` and `anchor` as they are
// then (later changes to them need a disable / enable). It is remade whenever the Rigidbody
// makes a new body, keeping the motor settings.
//
// The motor drives the body at motor().targetVelocity (degrees per second, counter-clockwise
// looking down the axis) with at most motor().force of torque while `useMotor` is on and the
// motor's freeSpin is off; otherwise the hinge turns freely.
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/physics/physics_types.h"

namespace fc {

class HingeJoint : public Component {
 public:
  /// Hinge axis in the object's local frame; must not be zero.
  glm::vec3 axis{0.0f, 0.0f, 1.0f};
  /// Pivot in the object's local frame (scaled with the object).
  glm::vec3 anchor{0.0f};

  const HingeMotor& motor() const { return motor_; }
  /// Takes effect at once if the hinge exists. A negative force or non-finite value is
  /// refused with a warning and the old motor kept.
  void setMotor(const HingeMotor& motor);
  bool useMotor() const { return useMotor_; }
  void setUseMotor(bool on);

  /// Rotation about the axis since the hinge was made, degrees in [-180, 180]; 0 without one.
  float angle() const;
  HingeId hingeId() const { return id_; }

  void onEnable() override;
  void onDisable() override;

  // Registration access to the private fields.
  static HingeMotor HingeJoint::*motorField() { return &HingeJoint::motor_; }
  static bool HingeJoint::*useMotorField() { return &HingeJoint::useMotor_; }

 private:
  friend class PhysicsSystem;
  /// What the world motor should be, folding useMotor into freeSpin.
  HingeMotor effectiveMotor() const;
  void pushMotor();

  HingeMotor motor_;
  bool useMotor_ = false;
  HingeId id_;
  BodyId attachedBody_;
  bool warnedNoBody_ = false;
};

}  // namespace fc
