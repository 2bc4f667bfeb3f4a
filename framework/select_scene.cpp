/*
 * Turns two methods without arguments, registered by name so that they can be looked up, into
 * requests for one fixed build index each.
 */
#include "framework/select_scene.h"

#include "platform/core/engine.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(SelectScene) {
  type.method("LoadScene1", &SelectScene::LoadScene1).method("LoadScene2", &SelectScene::LoadScene2);
}

void SelectScene::LoadScene1() { engine().loadScene(kScene1BuildIndex, LoadMode::Replace, true); }

void SelectScene::LoadScene2() { engine().loadScene(kScene2BuildIndex, LoadMode::Replace, true); }

}  // namespace fc
