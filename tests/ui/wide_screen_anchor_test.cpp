// The real upgrade row in a landscape window steps aside from the fire truck in the middle, and
// comes back to its upright places when the window turns upright again.
#include <gtest/gtest.h>

#include "platform/ui/rect_transform.h"
#include "tests/support/real_level.h"

namespace fc {
namespace {

TEST(WideScreenAnchorTest, TheUpgradeRowLeavesTheMiddleOfALandscapeWindowFree) {
  test::RealLevel game({{"gamelevel", 1}});
  ASSERT_TRUE(game.booted());
  const char* buttons[] = {"/HUD/Upgrades/Squad", "/HUD/Upgrades/Strength", "/HUD/Upgrades/Speed"};
  const auto spans = [&](float left, float right) {
    for (const char* path : buttons) {
      const UiRect r = game.find(path)->getComponent<RectTransform>()->worldRect();
      if (r.min.x < right && r.max().x > left) return true;
    }
    return false;
  };
  game.engine.input.setScreenSize({1280, 720});
  game.runner.stepFrames(2);
  EXPECT_FALSE(spans(1280 * 0.42f, 1280 * 0.64f)) << "a button lies over the truck";
  game.engine.input.setScreenSize({540, 1170});
  game.runner.stepFrames(2);
  EXPECT_TRUE(spans(540 * 0.45f, 540 * 0.55f)) << "upright, Strength is in the middle again";
}

}  // namespace
}  // namespace fc
