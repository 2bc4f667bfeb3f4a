// The UI kit as scene files see it: every field and bound operation reads by its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/core/type_registry.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/image.h"
#include "ui/audio_manager.h"
#include "ui/button_controller.h"
#include "ui/settings_popup_controller.h"
#include "ui/type_writer_effect.h"
#include "ui/ui_animations.h"

namespace fc {
namespace {

// Covers each way a value is written in a scene file: numbers, flags, arrays for vectors and
// records, hex strings for colours, names for enums and clips, and names or paths for references
// to components.
TEST(UiKitScene, ComponentsReadTheirFieldsFromASceneFile) {
  // The process id keeps test runs that share the temporary directory from overwriting each
  // other's file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("ui_kit_scene_" + std::to_string(::getpid()) + ".json");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the loader opens the file.
  std::ofstream(file) << R"({
    "objects": [
      {"name": "Buy", "components": [
        {"type": "Image"},
        {"type": "ButtonController", "moveDuration": 0.2, "__EaseType": "OutBack", "scaleTo": [2, 2, 1],
         "scaleOffset": 0.5, "scaleWhenClick": false, "scaleChildWhenClick": true, "childToScale": "Icon"}],
       "children": [{"name": "Icon", "components": [
        {"type": "Image"},
        {"type": "UIAnimations", "scaleUpBigDur": 0.3, "scaleDownToDesiredScaleDur": 0.4, "isPopping": true,
         "fillTime": 4, "posTo": 120, "cooldownShowUp": 6, "fillProgress": "/Bar", "midColor": "#ff8000",
         "shakeVibrato": 5}]}]},
      {"name": "Bar", "components": [{"type": "Image"}]},
      {"name": "Audio", "components": [{"type": "AudioManager", "isMute": true, "sounds": [
        {"name": "theme", "clip": "theme", "volume": 0.5, "loop": true}, {"name": "coin", "clip": "coin", "pitch": 1.5}]}]},
      {"name": "Settings", "components": [{"type": "SettingsPopupController", "posLeftRight": [-60, 60],
        "shapeOn": "Speaker", "shapeOff": "Cross", "btnSound": "/Bar", "btnMusic": "/Bar",
        "shapeSound": "/Bar", "shapeMusic": "/Bar"}]},
      {"name": "Dialogue", "components": [{"type": "TypeWriterEffect", "delay": 0.1}]}
    ]})";
  Scene scene("kit", 0);
  std::string error;
  const bool ok = loadSceneFile(scene, file.string(), &error);
  // Removed before the assertion, which returns from the test on failure and would leave the file
  // behind.
  std::filesystem::remove(file);
  ASSERT_TRUE(ok) << error;

  auto* button = scene.find("/Buy")->getComponent<ButtonController>();
  auto* icon = scene.find("/Buy/Icon")->getComponent<UIAnimations>();
  // Enum fields are written by enumerator name; the same holds for shapeOn below.
  EXPECT_EQ(button->__EaseType, Ease::OutBack);
  EXPECT_FLOAT_EQ(button->moveDuration, 0.2f);
  EXPECT_EQ(button->scaleTo, glm::vec3(2, 2, 1));
  EXPECT_FALSE(button->scaleWhenClick);
  // A bare name finds the child, and the field's type picks its UIAnimations rather than its
  // Image.
  EXPECT_EQ(button->childToScale.get(), icon);
  EXPECT_TRUE(icon->isPopping);
  // Bar stands after Buy in the file, so references can only be resolved once the later objects
  // exist.
  EXPECT_EQ(icon->fillProgress.get(), scene.find("/Bar")->getComponent<Image>());
  // ff is 255 / 255 = 1, 80 is 128 / 255 and 00 is 0; a colour written without alpha is opaque.
  EXPECT_EQ(icon->midColor, glm::vec4(1, 128 / 255.f, 0, 1));
  EXPECT_EQ(icon->shakeVibrato, 5);

  auto* audio = scene.find("/Audio")->getComponent<AudioManager>();
  ASSERT_EQ(audio->sounds.size(), 2u);
  EXPECT_TRUE(audio->isMute);
  EXPECT_TRUE(audio->sounds[0].loop);
  EXPECT_FLOAT_EQ(audio->sounds[1].volume, 0.75f) << "unset fields keep their defaults";
  EXPECT_FLOAT_EQ(audio->sounds[1].pitch, 1.5f);
  // The scene gives the clip as a name, which has to become a loaded clip before its fields are
  // read.
  ASSERT_TRUE(audio->sounds[1].clip);
  EXPECT_EQ(audio->sounds[1].clip->name, "coin");

  auto* settings = scene.find("/Settings")->getComponent<SettingsPopupController>();
  EXPECT_EQ(settings->posLeftRight, glm::vec2(-60, 60));
  EXPECT_EQ(settings->shapeOn, SpriteKind::Speaker);
  EXPECT_FLOAT_EQ(scene.find("/Dialogue")->getComponent<TypeWriterEffect>()->delay, 0.1f);

  // Operations that controls bind by name.
  const char* bound[][2] = {{"UIAnimations", "IdleClickButtonAnimV2"}, {"UIAnimations", "StopMove"},
                            {"SettingsPopupController", "soundInteract"}, {"SettingsPopupController", "QuitGame"},
                            {"AudioManager", "Play"}, {"TypeWriterEffect", "showAllText"}};
  for (auto& [type, op] : bound) {
    const TypeInfo* info = TypeRegistry::instance().find(type);
    // An unregistered type is reported here, before its null info would be used.
    ASSERT_NE(info, nullptr) << type;
    EXPECT_NE(info->findMethod(op), nullptr) << type << "." << op;
  }
}

}  // namespace
}  // namespace fc
