/*
 * Gives a scene's controller its user-interface root at start by searching the loaded scenes for a
 * Canvas.
 */
#include "framework/base_scene_controller.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/ui/canvas.h"

namespace fc {

FC_REGISTER_COMPONENT(BaseSceneController) { type.field("TransCanvas", &BaseSceneController::TransCanvas); }

void BaseSceneController::onStart() {
  Canvas* canvas = engine().findObjectOfType<Canvas>();
  // Assigned in both cases, so a reference held from before does not survive the start.
  TransCanvas = canvas ? ObjectRef(&canvas->object()) : ObjectRef();
  if (!canvas) log::warn("BaseSceneController '" + object().name() + "': no Canvas in the loaded scenes; TransCanvas left empty");
}

}  // namespace fc
