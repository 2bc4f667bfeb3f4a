#pragma once
// FloorController: sits on a floor of the building and lists the floor's things (its
// children, in order) as they are when it is created. Nothing else reads the list; the take
// order is built by the level manager from the floors' children.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace fc {

class FloorController : public Component {
 public:
  std::vector<ObjectRef> ListItem;  ///< the floor's children in order, filled at creation

  void onCreate() override;
};

}  // namespace fc
