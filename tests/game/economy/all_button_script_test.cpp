// The upgrade shop: purchases, labels, button states, offline collection and its events.
#include "game/economy/all_button_script.h"
#include "game/economy/gain_note.h"

#include <gtest/gtest.h>

#include "tests/game/level/level_fixture.h"

namespace fc::testing {
namespace {

using UpgradeShopTest = LevelFixture;

// Compares the parts of a look one by one, so that a failure names the part that differs. Callers
// pass *on for a button that can be bought and *off for one that cannot.
void expectLook(Image* image, const UiSprite& look) {
  EXPECT_EQ(image->sprite(), look.sprite);
  EXPECT_EQ(image->color(), look.color);
  EXPECT_EQ(image->cornerRadius(), look.cornerRadius);
}

TEST_F(UpgradeShopTest, StartLabelsEveryUpgradeFromTheSavedLevels) {
  store.setInt("levelWorker", 3);
  store.setInt("levelStreng", 4);
  store.setInt("levelSpeed", 2);
  store.setFloat("moneyTotal", 1500);
  load();
  EXPECT_EQ(hud->moneytxt->text(), "1.5K");
  EXPECT_EQ(label(squad, 2)->text(), "Squad\n3/20");
  // The squad price doubles with each level: 100, 200, then 400 at level 3. The other two upgrades
  // grow by half each time.
  EXPECT_EQ(label(squad, 0)->text(), "$400");
  EXPECT_EQ(label(streng, 2)->text(), "Strength\nLv.4");
  EXPECT_EQ(label(streng, 0)->text(), "$338");  // 100 × 1.5^3
  EXPECT_EQ(label(speed, 2)->text(), "Speed\nLv.2");
  EXPECT_EQ(label(speed, 0)->text(), "$150");
}

TEST_F(UpgradeShopTest, ButtonsFollowTheBalance) {
  // Three different base prices let each balance below switch the buttons separately; at level 1
  // an upgrade costs its base price.
  load({.squadBase = 500, .strengBase = 100, .speedBase = 300});
  struct Case {
    float balance;
    bool squad, streng, speed;
  };
  // 99.99 checks that the balance is not rounded up to a price, while 100, 300 and 500 check that
  // an exact match is enough.
  const Case cases[] = {{0, false, false, false},
                        {99.99f, false, false, false},
                        {100, false, true, false},
                        {300, false, true, true},
                        {500, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.balance);
    level->moneyTotal = c.balance;
    // The balance is assigned directly here, without a purchase or a collection, so the button
    // check has to be called by hand.
    level->CheckButtonInteractive();
    for (auto [o, want] : {std::pair{squad, c.squad}, std::pair{streng, c.streng}, std::pair{speed, c.speed}}) {
      EXPECT_EQ(button(o)->interactable(), want) << o->name();
      expectLook(image(o), want ? *on : *off);
      EXPECT_EQ(o->child(1)->activeSelf(), want) << o->name() << ": the arrow shows only what can be bought";
    }
  }
}

TEST_F(UpgradeShopTest, ASquadPurchaseAtExactlyThePriceLeavesNothingAndFieldsOneMoreAtOnce) {
  store.setInt("numItemRobbed", 3);
  load();
  stepSeconds(1.55);  // the first of the squad has arrived
  ASSERT_EQ(level->ListWorker.size(), 1u);
  level->moneyTotal = 100;
  hud->BuyWorker();
  EXPECT_EQ(level->moneyTotal, 0);
  EXPECT_EQ(level->levelWorker, 2);
  // No frame runs between the purchase and these checks, so the new member must be created inside
  // BuyWorker.
  EXPECT_EQ(level->workercount, 2);
  EXPECT_EQ(level->ListWorker.size(), 2u);
  EXPECT_EQ(label(squad, 2)->text(), "Squad\n2/20");
  EXPECT_EQ(label(squad, 0)->text(), "$200");
  EXPECT_EQ(hud->moneytxt->text(), "0");
  EXPECT_FALSE(button(squad)->interactable());
  // The newest event belongs to the purchase, and its value is the level reached, 2, not the price
  // paid.
  const analytics::Event& e = analytics::recentEvents().back();
  EXPECT_EQ(e.name, "squad");
  EXPECT_EQ(e.valueToSum, 2.0f);
}

TEST_F(UpgradeShopTest, EachPurchaseSaysWhatItGaveForAMoment) {
  load();
  SceneObject* note = hud->object().createChild("PurchaseNote");
  note->addComponent<Text>();
  note->addComponent<GainNote>();
  // The note starts hidden, so only a purchase can be what makes it active.
  note->setActive(false);
  hud->purchasenote = note;
  struct Case {
    void (AllButtonScript::*buy)();
    const char* says;
  };
  const Case cases[] = {{&AllButtonScript::BuySpeed, "+1% walk speed"},
                        {&AllButtonScript::BuyStreng, "+1% carry speed"},
                        {&AllButtonScript::BuyWorker, "+1 crew member"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    // Topped up on every pass so that each purchase is affordable whatever the one before it cost.
    level->moneyTotal = 1000;
    (hud->*c.buy)();
    ASSERT_TRUE(note->activeSelf());
    EXPECT_EQ(note->getComponent<Text>()->text(), c.says);
    // The extra 0.1 s lets the last frame of the fade finish before the note is expected to be
    // gone.
    stepSeconds(GainNote::kShowSeconds + GainNote::kFadeSeconds + 0.1);
    EXPECT_FALSE(note->activeSelf()) << "gone again";
  }
  level->moneyTotal = 0;
  hud->BuySpeed();
  EXPECT_FALSE(note->activeSelf()) << "a purchase that did not happen says nothing";
}

TEST_F(UpgradeShopTest, APurchaseTheBalanceDoesNotCoverChangesNothing) {
  load();
  // One below 100, the first price of all three upgrades.
  level->moneyTotal = 99;
  // Counted after load, because loading already sends game_start; any later growth would come from
  // the refused purchases.
  const size_t events = analytics::recentEvents().size();
  hud->BuyStreng();
  hud->BuySpeed();
  hud->BuyWorker();
  EXPECT_EQ(level->moneyTotal, 99);
  EXPECT_EQ(level->levelStreng, 1);
  EXPECT_EQ(level->levelSpeed, 1);
  EXPECT_EQ(level->levelWorker, 1);
  EXPECT_EQ(label(streng, 2)->text(), "Strength\nLv.1");
  EXPECT_EQ(analytics::recentEvents().size(), events);
}

TEST_F(UpgradeShopTest, GameStartAndStrengthEventsCarryTheLevels) {
  store.setInt("levelStreng", 4);
  store.setInt("levelSpeed", 2);
  store.setInt("levelWorker", 3);
  load();
  ASSERT_FALSE(analytics::recentEvents().empty());
  // Taken as a copy, so the event that the purchase below adds cannot disturb it.
  const analytics::Event start = analytics::recentEvents().back();
  EXPECT_EQ(start.name, "game_start");
  EXPECT_FALSE(start.valueToSum);
  const analytics::Parameters expected{{"levelStrength", 4}, {"levelSpeed", 2}, {"levelSquad", 3}};
  EXPECT_EQ(start.parameters, expected);

  level->moneyTotal = 1000;
  hud->BuyStreng();  // 338 at level 4
  // The amount charged is the rounded price on the label: 1000 - 338 = 662, where the raw 337.5
  // would leave 662.5.
  EXPECT_FLOAT_EQ(level->moneyTotal, 662);
  const analytics::Event& e = analytics::recentEvents().back();
  EXPECT_EQ(e.name, "strength");
  EXPECT_EQ(e.valueToSum, 5.0f);
  EXPECT_FALSE(e.parameters);
  EXPECT_EQ(label(streng, 2)->text(), "Strength\nLv.5");
  // 100 × 1.5^4 = 506.25, shown without the fraction.
  EXPECT_EQ(label(streng, 0)->text(), "$506");
}

TEST_F(UpgradeShopTest, SoldOutUpgradesReadMaxAndCannotBeBought) {
  store.setInt("levelWorker", 20);
  store.setInt("levelStreng", 43);  // the next price (100 × 1.5^42) is past the int range
  store.setInt("levelSpeed", 42);   // still sold: just below it
  // Three billion covers even the price that is past the int range (about 2.49 billion), so a
  // disabled button here means sold out and not too expensive.
  store.setFloat("moneyTotal", 3e9f);
  load();
  EXPECT_EQ(label(squad, 2)->text(), "Squad\n20/20");
  EXPECT_EQ(label(squad, 0)->text(), "MAX");
  EXPECT_EQ(label(streng, 0)->text(), "MAX");
  // 100 × 1.5^41 is about 1.66 billion, still under the int limit of about 2.15 billion.
  EXPECT_EQ(label(speed, 0)->text(), "$1.7B");
  EXPECT_FALSE(button(squad)->interactable());
  EXPECT_FALSE(button(streng)->interactable());
  EXPECT_TRUE(button(speed)->interactable());
  expectLook(image(squad), *off);

  // The commands are called directly, past the disabled buttons, so they must refuse a sold-out
  // upgrade themselves.
  hud->BuyWorker();
  hud->BuyStreng();
  EXPECT_EQ(level->levelWorker, 20);
  EXPECT_EQ(level->levelStreng, 43);
  EXPECT_EQ(level->moneyTotal, 3e9f);
  // The last sale takes the level from 42 to 43, where the next price no longer fits an int, so
  // the label turns to MAX at once.
  hud->BuySpeed();
  EXPECT_EQ(level->levelSpeed, 43);
  EXPECT_EQ(label(speed, 0)->text(), "MAX");
  EXPECT_FALSE(button(speed)->interactable());
}

TEST_F(UpgradeShopTest, CollectingTheOfflineEarningsOnceOrTwiceOver) {
  struct Case {
    bool twice;
    float balance;
  };
  for (Case c : {Case{false, 529.2f}, Case{true, 1058.4f}}) {
    SCOPED_TRACE(c.twice);
    // Clears the balance and times left by the first pass; the exit time must therefore be written
    // after this and before load.
    store.deleteAll();
    store.setString("exittime", formatLocalTime(kNow - 100000));
    load({.speedMulti = 100});
    ASSERT_TRUE(popupEarning->activeSelf());
    c.twice ? hud->Getx2MoneyOffline() : hud->GetMoneyOffline();
    EXPECT_FLOAT_EQ(level->moneyTotal, c.balance);
    EXPECT_FALSE(popupEarning->activeSelf());
    EXPECT_EQ(hud->moneytxt->text(), c.twice ? "1.1K" : "529");
    // Both balances exceed the first squad price of 100, so collecting must also refresh the
    // buttons.
    EXPECT_TRUE(button(squad)->interactable());
  }
}

TEST_F(UpgradeShopTest, TheFlyingPickupIsTheMainCamerasFirstChild) {
  load({.camera = true});
  // Checked first, because two null pointers would compare equal below and the test would pass
  // without a pickup.
  ASSERT_NE(pickup, nullptr);
  EXPECT_EQ(hud->adsRewardMoney.get(), pickup);
}

}  // namespace
}  // namespace fc::testing
