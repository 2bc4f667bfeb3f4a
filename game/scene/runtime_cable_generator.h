#pragma once
// RuntimeCableGenerator: lays a cable over a zig-zag of pulleys when its object is created.
//
// Generate (run at creation, after taking the Cable on this object) gives the cable numPulleys
// fresh links and fills them:
//   link 0      a copy of attachmentTemplate at the world origin, rigid-body mass 2, cable
//               leaving at (0, 0.5, 0)
//   links 1..n-2  copies of pulleyTemplate at (0.5, 3, 0), (1.5, 0, 0), (2.5, 3, 0), ... (x + 1
//               each, y alternating 3 / 0), Rolling, orientation true on even links
//   last link   a copy of attachmentTemplate 10 below the point after the last pulley, cable
//               arriving at (0, 0.5, 0) (its mass as the template has it)
// Both templates need a CableBody (attachments also a Rigidbody). With a template unset the
// cable keeps its own links; that, a missing Cable and fewer than two links are warned about
// once and change nothing. Copies are roots of the active scene.
// Operation for scene files: Generate.
#include "platform/cable/cable.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/scene_object.h"

namespace fc {

class RuntimeCableGenerator : public Component {
 public:
  /// The cable on this object, taken at creation.
  Handle<Cable> cable;
  ObjectRef pulleyTemplate;      ///< template of a pulley (with a CableBody)
  ObjectRef attachmentTemplate;  ///< template of an end (with a CableBody and a Rigidbody)
  /// Links in the built cable, both ends included (at least 2).
  int numPulleys = 25;

  static constexpr float kFirstEndMass = 2.0f;

  void Generate();

  void onCreate() override;
};

}  // namespace fc
