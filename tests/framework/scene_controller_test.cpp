// SceneController (main scene and sub-scenes by name), SelectScene, BaseSceneController.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/base_scene_controller.h"
#include "framework/scene_controller.h"
#include "framework/select_scene.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/canvas.h"

namespace fc {
namespace {

// Starts each test with only "boot" loaded and with SceneController's static state reset. The
// destructor resets it again so that nothing carries over into later tests.
struct SceneControllerTest : ::testing::Test {
  SceneControllerTest() {
    SceneController::reset();
    std::vector<BuildEntry> list;
    // The order matters: SelectScene loads by build index, and here index 2 is "Level2" and index
    // 3 is "Level3".
    for (const char* name : {"boot", "Menu", "Level2", "Level3", "Popup"})
      list.push_back({name, [name](Scene& s, std::string*) {
                        s.createRoot(std::string(name) + "Root");
                        return true;
                      }});
    engine.setBuildList(std::move(list));
    engine.loadScene(0);
    // Finishes the load at once, so test bodies start with "boot" in place and no frame spent.
    engine.flushSceneLoads();
  }
  ~SceneControllerTest() override { SceneController::reset(); }

  // Names come in the engine's scene order, so the comparisons check order as well as content.
  std::vector<std::string> loaded() const {
    std::vector<std::string> names;
    for (auto& s : engine.scenes()) names.push_back(s->name());
    return names;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(1 / 60.f);
  }

  Engine engine;
};

// After a reset the current name is "Test", which is not in the build list. Opening it still logs
// nothing, so the match with the current name settles the call before any warning about unknown
// names. The two refused names leave both CurrentScene and the loaded scenes as they were.
TEST_F(SceneControllerTest, OpenSceneIgnoresTheCurrentNameAndRefusesNamesOutsideTheBuildList) {
  LogCapture log;
  SceneController::OpenScene("Test");
  SceneController::OpenScene("../../etc/passwd");
  SceneController::OpenScene("scenes/boot.json");
  frames(2);
  EXPECT_EQ(SceneController::CurrentScene, "Test");
  EXPECT_EQ(loaded(), std::vector<std::string>{"boot"});
  EXPECT_EQ(log.lines().size(), 2u) << "one warning per refused name, none for the current one";
  EXPECT_TRUE(log.containsWarning("no scene named '../../etc/passwd'"));
}

// A sub-scene loads beside the main scene, while OpenScene replaces both and empties the sub-scene
// list. Each request takes effect during the next frame, hence the `frames(1)` before each check.
TEST_F(SceneControllerTest, OpenSceneReplacesEverythingAndForgetsSubScenes) {
  SceneController::OpenSubScene("Popup");
  SceneController::OpenSubScene("Popup");
  frames(1);
  EXPECT_EQ(loaded(), (std::vector<std::string>{"boot", "Popup"})) << "opened twice, loaded once";
  EXPECT_EQ(SceneController::ListCurrentSubScene, std::vector<std::string>{"Popup"});

  SceneController::OpenScene("Menu");
  frames(1);
  EXPECT_EQ(SceneController::CurrentScene, "Menu");
  EXPECT_TRUE(SceneController::ListCurrentSubScene.empty());
  EXPECT_EQ(loaded(), std::vector<std::string>{"Menu"});

  // Asking for the scene that is already current must leave it loaded with its root object.
  SceneController::OpenScene("Menu");
  frames(1);
  EXPECT_EQ(engine.scenes().front()->find("/MenuRoot") != nullptr, true);
}

// Closing a sub-scene that was never opened has no effect and logs no "OpenSubScene" warning. An
// unknown name must not enter ListCurrentSubScene, or the list would name a scene that never
// loads.
TEST_F(SceneControllerTest, SubScenesCloseOnlyWhenOpenedAndRefuseUnknownNames) {
  LogCapture log;
  SceneController::CloseSubScene("Popup");
  SceneController::OpenSubScene("Nowhere");
  frames(2);
  EXPECT_EQ(loaded(), std::vector<std::string>{"boot"});
  EXPECT_TRUE(SceneController::ListCurrentSubScene.empty());
  EXPECT_EQ(log.count("OpenSubScene: no scene named 'Nowhere'"), 1);

  SceneController::OpenSubScene("Popup");
  frames(1);
  SceneController::CloseSubScene("Popup");
  frames(2);
  EXPECT_EQ(loaded(), std::vector<std::string>{"boot"});
  EXPECT_TRUE(SceneController::ListCurrentSubScene.empty());
}

TEST_F(SceneControllerTest, SelectSceneLoadsBuildIndicesTwoAndThreeInTheBackground) {
  auto* select = engine.createObject("Select")->addComponent<SelectScene>();
  select->LoadScene1();
  frames(1);
  EXPECT_EQ(loaded(), std::vector<std::string>{"boot"}) << "a background load lands a frame later";
  frames(1);
  EXPECT_EQ(loaded(), std::vector<std::string>{"Level2"});
  // The component is made afresh because the load has just replaced the scene; the earlier pointer
  // is not used again.
  select = engine.createObject("Select")->addComponent<SelectScene>();
  select->LoadScene2();
  frames(2);
  EXPECT_EQ(loaded(), std::vector<std::string>{"Level3"});
}

// The HUD exists before the controller is added, and a frame runs before TransCanvas is read, so
// the controller has had the chance to look for the Canvas.
TEST_F(SceneControllerTest, BaseSceneControllerFindsTheInterfaceRootAndIsTheInstance) {
  SceneObject* hud = engine.createObject("HUD");
  hud->addComponent<Canvas>();
  auto* controller = engine.createObject("Controller")->addComponent<BaseSceneController>();
  frames(1);
  EXPECT_EQ(controller->TransCanvas.get(), hud);
  EXPECT_EQ(BaseSceneController::Instance(), controller);
}

}  // namespace
}  // namespace fc
