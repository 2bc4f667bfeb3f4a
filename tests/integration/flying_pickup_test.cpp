// The real flying pickup in windows of every shape: between flights it is neither drawn nor
// tapped (its resting place lies inside a wide window's view); on its flight a tap on it
// opens the money video.
#include <gtest/gtest.h>

#include <string>

#include "platform/camera/camera.h"
#include "platform/render/shape_visual.h"
#include "tests/support/real_level.h"

namespace fc {
namespace {

TEST(FlyingPickupTest, OnlyAFlyingPickupIsSeenAndTakesATapWhateverTheWindowsShape) {
  for (glm::vec2 window : {glm::vec2{1280, 720}, glm::vec2{1920, 1080}, glm::vec2{800, 800}, glm::vec2{540, 1170}}) {
    SCOPED_TRACE(std::to_string(int(window.x)) + "x" + std::to_string(int(window.y)));
    test::RealLevel game({{"gamelevel", 1}});
    ASSERT_TRUE(game.booted());
    game.engine.input.setScreenSize(window);
    SceneObject* pickup = game.hud().adsRewardMoney.get();
    SceneObject* bonus = game.hud().popupGetMoney.get();
    ASSERT_TRUE(pickup && bonus);
    const auto tapPickup = [&] {
      const glm::vec3 at = Camera::main()->worldToScreenPoint(pickup->position());
      game.engine.input.tap({at.x, at.y});
      game.runner.stepFrames(2);
    };
    const auto drawn = [&] { return pickup->getComponent<ShapeVisual>()->enabled(); };

    game.run(15);  // resting: the first flight starts a minute in
    EXPECT_FALSE(drawn());
    tapPickup();
    EXPECT_FALSE(game.run(10, [&] { return bonus->activeInHierarchy(); })) << "a tap on the resting pickup paid";

    game.run(60 - game.engine.time.now + 3);  // three seconds into its flight
    EXPECT_TRUE(drawn());
    tapPickup();
    EXPECT_TRUE(game.run(40, [&] { return bonus->activeInHierarchy(); })) << "a tap on the flying pickup did nothing";
  }
}

}  // namespace
}  // namespace fc
