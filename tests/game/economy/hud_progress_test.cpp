// The HUD's level progress bar and the time left of the double-speed boost, driven by the
// level manager's real counters.
#include <gtest/gtest.h>

#include "game/economy/boost_time_label.h"
#include "game/economy/level_progress_bar.h"
#include "tests/game/level/level_fixture.h"

namespace fc::testing {
namespace {

class HudProgressTest : public LevelFixture {
 protected:
  Text* addText(SceneObject* o) { return o->addComponent<Text>(); }
};

TEST_F(HudProgressTest, TheProgressBarShowsThingsDeliveredOfTheLevelsTotal) {
  // The saved count has to be in the store before load, which reads it: 3 of 12 things gives a
  // fill of 0.25.
  store.setInt("numItemRobbed", 3);
  load();
  SceneObject* bar = engine.createObject("Progress");
  Image* fill = bar->createChild("Fill")->addComponent<Image>();
  Text* count = addText(bar->createChild("Count"));
  auto* progress = bar->addComponent<LevelProgressBar>();
  progress->fill = fill;
  progress->label = count;
  stepSeconds(0.1);
  EXPECT_EQ(count->text(), "3 / 12");
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.25f);
  level->itemrobbed = 12;
  stepSeconds(0.1);
  EXPECT_EQ(count->text(), "12 / 12");
  EXPECT_FLOAT_EQ(fill->fillAmount(), 1.0f);
  // Both the text and the fill are capped at the total, so a count of 40 reads as 12 of 12.
  level->itemrobbed = 40;  // never past the end
  stepSeconds(0.1);
  EXPECT_EQ(count->text(), "12 / 12");
}

TEST_F(HudProgressTest, TheBoostBadgeCountsDownTheDoubleSpeedGrantAndHidesWhenItEnds) {
  load();
  SceneObject* holder = engine.createObject("Boost");
  // The label component sits on the holder and not on the badge, so hiding the badge leaves the
  // component's own object active to show it again.
  SceneObject* badge = holder->createChild("Badge");
  badge->setActive(false);
  auto* boost = holder->addComponent<BoostTimeLabel>();
  boost->badge = badge;
  boost->label = addText(badge);
  stepSeconds(0.1);
  EXPECT_FALSE(badge->activeSelf());

  hud->Getx2Speed();
  // Time left is rounded up at each check: 59.9 s reads 1:00, 58.9 s reads 0:59 and 0.4 s reads
  // 0:01. The last step passes 60 s, and the badge hides.
  stepSeconds(0.1);
  EXPECT_TRUE(badge->activeSelf());
  EXPECT_EQ(badge->getComponent<Text>()->text(), "x2 1:00");
  stepSeconds(1.0);
  EXPECT_EQ(badge->getComponent<Text>()->text(), "x2 0:59");
  stepSeconds(58.5);
  EXPECT_EQ(badge->getComponent<Text>()->text(), "x2 0:01");
  stepSeconds(0.5);
  EXPECT_FALSE(badge->activeSelf()) << "the boost is over";
}

TEST(BoostTimeLabelText, RoundsUpToWholeSeconds) {
  EXPECT_EQ(BoostTimeLabel::text(60), "x2 1:00");
  EXPECT_EQ(BoostTimeLabel::text(42.2f), "x2 0:43");
  EXPECT_EQ(BoostTimeLabel::text(0.01f), "x2 0:01");
  // A negative time is held at zero instead of giving a negative text.
  EXPECT_EQ(BoostTimeLabel::text(-3), "x2 0:00");
}

}  // namespace
}  // namespace fc::testing
