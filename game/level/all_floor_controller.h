#pragma once
// AllFloorController: sits on the building and lists the children of `visualize` (the
// floors' visible shells) when it first starts. Nothing else reads the list.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace fc {

class AllFloorController : public Component {
 public:
  ObjectRef visualize;                         ///< parent of the floor shells
  std::vector<ObjectRef> ListFloorVisualize;   ///< its children in order, filled at start

  void onStart() override;
};

}  // namespace fc
