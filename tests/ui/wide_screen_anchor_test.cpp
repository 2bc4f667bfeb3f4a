// The real HUD in a landscape window: the upgrade row stands as a column at the left edge, clear
// of the fire truck in the middle, and comes back to its upright places when the window turns
// upright again; the first-run bubble points at its button without covering another.
#include <gtest/gtest.h>

#include "platform/ui/rect_transform.h"
#include "tests/support/real_level.h"

namespace fc {
namespace {

const char* const kButtons[] = {"/HUD/Upgrades/Squad", "/HUD/Upgrades/Strength", "/HUD/Upgrades/Speed"};

UiRect rectOf(test::RealLevel& game, const char* path) { return game.find(path)->getComponent<RectTransform>()->worldRect(); }

bool overlap(const UiRect& a, const UiRect& b) {
  return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

TEST(WideScreenAnchorTest, TheUpgradeRowLeavesTheMiddleOfALandscapeWindowFree) {
  test::RealLevel game({{"gamelevel", 1}});
  ASSERT_TRUE(game.booted());
  const auto spans = [&](float left, float right) {
    for (const char* path : kButtons) {
      const UiRect r = rectOf(game, path);
      if (r.min.x < right && r.max().x > left) return true;
    }
    return false;
  };
  for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(1920, 1080), glm::vec2(1024, 768)}) {
    SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
    game.engine.input.setScreenSize(screen);
    game.runner.stepFrames(2);
    EXPECT_FALSE(spans(screen.x * 0.3f, screen.x)) << "a button lies over the view";
    for (int i = 0; i < 3; ++i) {
      const UiRect r = rectOf(game, kButtons[i]);
      EXPECT_GE(r.min.y, 0.0f) << kButtons[i];
      EXPECT_GE(r.min.x, 0.0f) << kButtons[i];
      if (i > 0) {
        EXPECT_GE(rectOf(game, kButtons[i - 1]).min.y, r.max().y) << kButtons[i] << " under the one before";
      }
    }
  }
  game.engine.input.setScreenSize({540, 1170});
  game.runner.stepFrames(2);
  EXPECT_TRUE(spans(540 * 0.45f, 540 * 0.55f)) << "upright, Strength is in the middle again";
  for (int i = 1; i < 3; ++i) EXPECT_GE(rectOf(game, kButtons[i]).min.x, rectOf(game, kButtons[i - 1]).max().x);
}

TEST(WideScreenAnchorTest, TheBuyHintPointsAtItsButtonWithoutCoveringAnotherOnEitherShape) {
  test::RealLevel game({{"gamelevel", 1}});
  ASSERT_TRUE(game.booted());
  game.level().moneyTotal = 1000;  // every upgrade can be bought: the hint shows the first
  game.level().CheckButtonInteractive();
  SceneObject* bubble = game.find("/HUD/Hints/Hint");
  ASSERT_TRUE(game.run(AllWorkerController::kStartPopupSeconds + 2, [&] { return bubble->activeSelf(); }));
  for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(540, 1170), glm::vec2(1920, 1080)}) {
    SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
    game.engine.input.setScreenSize(screen);
    game.runner.stepFrames(2);
    ASSERT_TRUE(bubble->activeSelf());
    const UiRect box = rectOf(game, "/HUD/Hints/Hint");
    const UiRect arrow = rectOf(game, "/HUD/Hints/Hint/Pointer");
    const UiRect squad = rectOf(game, kButtons[0]);
    EXPECT_GE(box.min.x, 0.0f);
    EXPECT_LE(box.max().x, screen.x);
    for (const char* path : kButtons) EXPECT_FALSE(overlap(box, rectOf(game, path))) << "the bubble covers " << path;
    // The arrow stands between the bubble and the button, over the button's middle part.
    if (screen.x > screen.y) {  // beside the button, pointing left at it
      EXPECT_GT(arrow.center().x, squad.max().x);
      EXPECT_LT(arrow.center().x, box.min.x);
      EXPECT_GT(arrow.center().y, squad.min.y + squad.size.y * 0.2f);
      EXPECT_LT(arrow.center().y, squad.max().y - squad.size.y * 0.2f);
    } else {  // above it, pointing down at it
      EXPECT_GT(arrow.center().y, squad.max().y);
      EXPECT_LT(arrow.center().y, box.min.y);
      EXPECT_GT(arrow.center().x, squad.min.x + squad.size.x * 0.2f);
      EXPECT_LT(arrow.center().x, squad.max().x - squad.size.x * 0.2f);
    }
  }
}

}  // namespace
}  // namespace fc
