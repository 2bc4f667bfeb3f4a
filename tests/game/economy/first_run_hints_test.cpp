// The first minute's hints: tap, then buy, each shown until done once and then never again.
#include "game/economy/first_run_hints.h"

#include <gtest/gtest.h>

#include "platform/ui/rect_transform.h"
#include "tests/game/level/level_fixture.h"

namespace fc::testing {
namespace {

class FirstRunHintsTest : public LevelFixture {
 protected:
  // The hints on a HUD object of the loaded level, with their pointer bubble; the upgrade
  // buttons get the rectangles the real HUD gives them.
  void addHints() {
    for (SceneObject* b : {squad, streng, speed}) b->addComponent<RectTransform>();
    engine.step(kFrame);  // the rectangles are created
    squad->getComponent<RectTransform>()->setAnchor({0.17f, 0});
    SceneObject* parent = hud->object().createChild("Upgrades");
    pointer = parent->createChild("Hint");
    pointer->addComponent<RectTransform>();
    pointer->createChild("Label")->addComponent<Text>();
    parent->addComponent<FirstRunHints>()->pointer = pointer;
    engine.step(kFrame);
  }
  std::string said() const { return pointer->child(0)->getComponent<Text>()->text(); }

  SceneObject* pointer = nullptr;
};

TEST_F(FirstRunHintsTest, TapThenBuyEachShownUntilDoneOnceAndKeptInTheRecord) {
  load();
  addHints();
  EXPECT_FALSE(pointer->activeSelf()) << "nothing over the start popup";
  stepSeconds(AllWorkerController::kStartPopupSeconds + 0.1);
  ASSERT_TRUE(pointer->activeSelf());
  EXPECT_EQ(said(), "Tap to hurry!");

  level->moneyTotal = 1000;  // every upgrade can be bought: the buy hint comes first
  level->CheckButtonInteractive();
  engine.step(kFrame);
  EXPECT_EQ(said(), "Buy an upgrade!");
  EXPECT_EQ(pointer->getComponent<RectTransform>()->anchorMin(), glm::vec2(0.17f, 0)) << "over the first button";

  hud->BuySpeed();
  engine.step(kFrame);
  EXPECT_EQ(store.getInt(FirstRunHints::kBuyKey, 0), 1);
  EXPECT_EQ(said(), "Tap to hurry!") << "the tap hint stays until the player taps";
  engine.input.tap({10, 10});  // on the scene: no widget there
  engine.step(kFrame);
  engine.step(kFrame);
  EXPECT_EQ(store.getInt(FirstRunHints::kTapKey, 0), 1);
  EXPECT_FALSE(pointer->activeSelf());

  // The next level (or the next start) knows both are done.
  load();
  addHints();
  stepSeconds(AllWorkerController::kStartPopupSeconds + 1);
  EXPECT_FALSE(pointer->activeSelf());
}

}  // namespace
}  // namespace fc::testing
