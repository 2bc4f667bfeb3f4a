// The money-reward popup of the real levels, as a player meets it after the pickup's video:
// it closes by its own button or by itself, and while it is up it must not leave the
// level-complete card unreachable for good.
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "tests/support/real_level.h"

namespace fc {
namespace {

struct RewardCase {
  int level;
  int delivered;  // saved count; the whole building (levels 1, 2) brings up the next-level offer
  bool offerShown;
};

void PrintTo(const RewardCase& c, std::ostream* os) { *os << "level " << c.level; }

class RewardPopupTest : public ::testing::TestWithParam<RewardCase> {};

// The popup's control: the first Button below it.
SceneObject* buttonBelow(SceneObject& root) {
  if (root.getComponent<Button>()) return &root;
  for (int i = 0; i < root.childCount(); ++i)
    if (SceneObject* b = buttonBelow(*root.child(i))) return b;
  return nullptr;
}

TEST_P(RewardPopupTest, ClosesByItsCollectButtonOrByItselfAndFreesTheNextLevelOffer) {
  const RewardCase c = GetParam();
  test::RealLevel game({{"gamelevel", c.level}, {"numItemRobbed", c.delivered}});
  ASSERT_TRUE(game.booted());
  ASSERT_EQ(game.buildIndex(), c.level);
  SceneObject* popup = game.hud().popupGetMoney.get();
  ASSERT_NE(popup, nullptr);
  SceneObject* next = game.find("/HUD/PopupNextScene/NextButton");
  ASSERT_NE(next, nullptr);
  game.run(1.5);  // the truck pulls up, the offer (if any) is in place
  EXPECT_EQ(game.reachable(*next), c.offerShown);

  // Collect: a press on the popup's own button closes it at once.
  game.hud().GetMoney();
  game.runner.step();
  ASSERT_TRUE(popup->activeInHierarchy());
  if (c.offerShown) {
    EXPECT_FALSE(game.reachable(*next)) << "the popup lies over the offer";
  }
  SceneObject* collect = buttonBelow(*popup);
  ASSERT_NE(collect, nullptr) << "the popup has no button";
  ASSERT_TRUE(game.reachable(*collect));
  game.tap(*collect);
  EXPECT_FALSE(popup->activeInHierarchy());
  EXPECT_EQ(game.reachable(*next), c.offerShown);

  // Left alone, it stays long enough to read and then closes by itself.
  game.hud().GetMoney();
  game.run(2.0);
  EXPECT_TRUE(popup->activeInHierarchy());
  EXPECT_TRUE(game.run(4.0, [&] { return !popup->activeInHierarchy(); })) << "still open 6 s after the grant";
  EXPECT_EQ(game.reachable(*next), c.offerShown);
}

INSTANTIATE_TEST_SUITE_P(RealLevels, RewardPopupTest,
                         ::testing::Values(RewardCase{1, 16, true}, RewardCase{2, 25, true}, RewardCase{3, 3, false}),
                         [](const auto& info) { return "level" + std::to_string(info.param.level); });

}  // namespace
}  // namespace fc
