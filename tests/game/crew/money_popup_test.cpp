// Money pop-ups: placement, rise, fade, the 1 s loan, the reset on reuse, and payouts that
// find the pool empty.
#include "game/crew/money_popup.h"

#include "game/level/unit_converter.h"
#include "tests/game/crew/crew_fixture.h"

namespace fc::crewtest {
namespace {

using MoneyPopupTest = CrewFixture;

TEST_F(MoneyPopupTest, RisesFadesAndIsBackInThePoolAfterOneSecondThenResetOnReuse) {
  // With a single copy in the pool, the second payout can only be shown by reusing the same
  // pop-up.
  load({.popups = 1});
  SceneObject* member = spawn("Worker", {1, 2, 3});
  crew(member).InitMoney(*member, 200);
  const double shownAt = engine.time.now;

  ASSERT_EQ(popupsOut().size(), 1u);
  SceneObject* popup = popupsOut()[0];
  Image* coin = popup->child(0)->getComponent<Image>();
  Text* label = popup->child(1)->getComponent<Text>();
  // The expected place is the member's position projected to the screen. It is kept as a value
  // because the pop-up rises away from it.
  const glm::vec3 screen = Camera::main()->worldToScreenPoint(member->position());
  EXPECT_NEAR(glm::distance(popup->position(), screen), 0.0f, 1e-3f);
  EXPECT_EQ(label->text(), UnitConverter::Convert(200));
  EXPECT_FLOAT_EQ(level->moneyTotal, 200);
  EXPECT_EQ(balanceText(), UnitConverter::Convert(200));

  // The extra frame makes sure the last step of the rise has run, whatever the rounding.
  stepUntil(shownAt, kPopupRiseSeconds + kFrame);
  EXPECT_NEAR(popup->position().y, screen.y + kPopupRisePixels, 1e-3f);
  // Two frames before the loan ends the pop-up is still out and holds its height; one frame after
  // the end it must be back.
  stepUntil(shownAt, kPopupLendSeconds - 2 * kFrame);
  EXPECT_TRUE(popup->activeSelf());
  EXPECT_NEAR(popup->position().y, screen.y + kPopupRisePixels, 1e-3f);
  EXPECT_LT(coin->color().a, 0.1f);
  stepUntil(shownAt, kPopupLendSeconds + kFrame);
  EXPECT_FALSE(popup->activeSelf());
  EXPECT_NEAR(coin->color().a, 0.0f, 1e-4f);
  EXPECT_NEAR(label->color().a, 0.0f, 1e-4f);

  // Scale and colour are spoiled on purpose, and the fade has left both alphas at 0, so the checks
  // below pass only if reuse resets them.
  popup->setLocalScale({3, 3, 3});
  coin->setColor({1, 0, 0, 0.3f});
  crew(member).InitMoney(*member, 75);
  ASSERT_EQ(popupsOut().size(), 1u);
  EXPECT_EQ(popupsOut()[0], popup);
  EXPECT_EQ(popup->localScale(), glm::vec3(1.0f));
  EXPECT_EQ(coin->color(), glm::vec4(1.0f));
  EXPECT_EQ(label->color(), glm::vec4(1.0f));
  EXPECT_EQ(label->text(), "75");
}

TEST_F(MoneyPopupTest, WithoutAFreePopupPayoutsAreStillCreditedWithOneWarning) {
  // No copies and no growth (poolGrows defaults to false) mean each request finds nothing.
  load({.popups = 0});
  SceneObject* member = spawn();
  // Capture starts after the level is up, so what is counted comes from the two payouts.
  LogCapture log;
  crew(member).InitMoney(*member, 100);
  crew(member).InitMoney(*member, 250);
  EXPECT_FLOAT_EQ(level->moneyTotal, 350);
  EXPECT_EQ(balanceText(), UnitConverter::Convert(350));
  EXPECT_EQ(log.count("money pop-up not shown"), 1);
}

}  // namespace
}  // namespace fc::crewtest
