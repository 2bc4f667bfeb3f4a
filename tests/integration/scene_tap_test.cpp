// A tap on the real scene answers with the soft "tap" sound; a press on a HUD button does not
// (the button has its own).
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/real_level.h"
#include "ui/audio_manager.h"

namespace fc {
namespace {

TEST(SceneTapTest, ATapOnTheSceneSoundsAndAPressOnAButtonDoesNot) {
  test::RealLevel game({{"gamelevel", 1}});
  ASSERT_TRUE(game.booted());
  AudioManager* audio = AudioManager::instance.get();
  ASSERT_NE(audio, nullptr);
  const auto tap = std::find_if(audio->sounds.begin(), audio->sounds.end(), [](const Sound& s) { return s.name == "tap"; });
  ASSERT_NE(tap, audio->sounds.end());
  game.run(4);  // the start card is gone

  SceneObject* squad = game.find("/HUD/Upgrades/Squad");
  ASSERT_NE(squad, nullptr);
  game.tap(*squad);
  EXPECT_LT(tap->lastPlay, 0) << "a button press sounded as a scene tap";

  const glm::vec2 screen = game.engine.input.screenSize();
  game.engine.input.tap({screen.x * 0.5f, screen.y * 0.45f});  // the building
  game.runner.stepFrames(2);
  EXPECT_GT(tap->lastPlay, 0) << "a tap on the scene made no sound";
}

}  // namespace
}  // namespace fc
