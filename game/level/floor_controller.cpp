/*
 * Rebuilds the registered child list at creation, clearing it first so that entries already there
 * do not stay beside the children.
 */
#include "game/level/floor_controller.h"

#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(FloorController) { type.field("ListItem", &FloorController::ListItem); }

void FloorController::onCreate() {
  ListItem.clear();
  for (int i = 0; i < object().childCount(); ++i) ListItem.push_back(object().child(i));
}

}  // namespace fc
