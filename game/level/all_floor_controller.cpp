/*
 * Rebuilds a list of one object's direct children at start, clearing it first so that entries
 * already there are not kept or doubled.
 */
#include "game/level/all_floor_controller.h"

#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(AllFloorController) {
  type.field("visualize", &AllFloorController::visualize).field("ListFloorVisualize", &AllFloorController::ListFloorVisualize);
}

void AllFloorController::onStart() {
  ListFloorVisualize.clear();
  if (SceneObject* v = visualize.get())
    for (int i = 0; i < v->childCount(); ++i) ListFloorVisualize.push_back(v->child(i));
}

}  // namespace fc
