#pragma once
// SpoolController: turns a cable spool from the keyboard. Every frame the hinge motor's target
// velocity becomes −speed while Down is held, else +speed while Up is held, else 0 (degrees per
// second); the motor's force and free-spin setting are left as they are.
// Needs a HingeJoint on the same object (taken at first start; without one it warns once and
// does nothing).
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/physics/hinge_joint.h"

namespace fc {

class SpoolController : public Component {
 public:
  /// The spool's hinge, taken from this object at first start.
  Handle<HingeJoint> joint;
  /// Motor target speed, degrees per second.
  float speed = 80;

  void onStart() override;
  void onFrame() override;
};

}  // namespace fc
