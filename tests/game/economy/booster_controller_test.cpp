// The offer button's cycle: when it slides in and out, its bar, and what a grant does to it.
#include "game/economy/booster_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"

namespace fc {
namespace {

class BoosterControllerTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  static constexpr float kRest = 400;  // the button's resting x

  void SetUp() override { log::setEcho(false); }

  /// The offer in a scene of build index `index`, with timeshow 20.
  void open(int index) {
    auto scene = [this](Scene& s, std::string*) {
      SceneObject* hud = s.createRoot("HUD");
      hud->addComponent<Canvas>();
      offer = hud->createChild("Offer");
      offer->setLocalPosition({kRest, 300, 0});
      offer->addComponent<Image>();
      SceneObject* bar = offer->createChild("Bar");
      auto b = std::make_unique<BoosterController>();
      b->filter = bar->addComponent<Image>();
      b->timeshow = 20;
      offer->addComponent(std::move(b));
      return true;
    };
    engine.setBuildList({{"boot", scene}, {"one", scene}, {"two", scene}});
    engine.loadScene(index);
    engine.flushSceneLoads();
    booster = offer->getComponent<BoosterController>();
    start_ = engine.time.now;
    engine.step(kFrame);
  }
  /// Steps to `t` seconds after the scene opened, keeping the largest x the button reached.
  void runUntil(double t) {
    while (engine.time.now < start_ + t - 1e-6) {
      engine.step(kFrame);
      maxX = std::max(maxX, x());
    }
  }
  float x() const { return offer->localPosition().x; }
  float fill() const { return booster->filter->fillAmount(); }
  void expectAway() const { EXPECT_FLOAT_EQ(x(), kRest) << "at " << engine.time.now - start_; }
  void expectIn() const { EXPECT_FLOAT_EQ(x(), kRest - BoosterController::kSlideDistance) << "at " << engine.time.now - start_; }

  static constexpr double kEps = 0.05;
  Engine engine;
  SceneObject* offer = nullptr;
  BoosterController* booster = nullptr;
  float maxX = kRest;
  double start_ = 0;
};

TEST_F(BoosterControllerTest, TheFirstOfferWaitsLongerInTheFirstLevel) {
  struct Case {
    int buildIndex;
    double slideIn;
  };
  for (Case c : {Case{1, 170}, Case{2, 20}}) {
    SCOPED_TRACE(c.buildIndex);
    open(c.buildIndex);
    runUntil(c.slideIn - kEps);
    expectAway();
    runUntil(c.slideIn + 1 + kEps);
    expectIn();
    EXPECT_GT(fill(), 0.98f) << "the bar is full when the offer arrives";
  }
}

TEST_F(BoosterControllerTest, AnOfferNotTakenStaysElevenSecondsAndIsAwayThirtyOne) {
  open(2);
  runUntil(21 + kEps);
  expectIn();
  runUntil(31 - kEps);
  expectIn();
  EXPECT_LT(fill(), 0.05f);
  EXPECT_GT(fill(), 0.0f);
  runUntil(32 + kEps);
  expectAway();
  EXPECT_EQ(fill(), 1.0f);
  runUntil(62 - kEps);
  expectAway();
  runUntil(63 + kEps);
  expectIn();
  EXPECT_EQ(maxX, kRest);
}

TEST_F(BoosterControllerTest, ATakenOfferLeavesAtOnceAndReturnsSixtyOneSecondsLater) {
  open(2);
  runUntil(25);
  booster->ButtonOut(60);
  runUntil(26 + kEps);
  expectAway();
  EXPECT_EQ(fill(), 1.0f);
  runUntil(86 - kEps);
  expectAway();  // the cancelled drain did not send it round a second time
  runUntil(87 + kEps);
  expectIn();
  EXPECT_EQ(maxX, kRest);
}

TEST_F(BoosterControllerTest, AGrantAfterTheOfferLeftByItselfOnlyRestartsTheWait) {
  open(2);
  runUntil(40);  // in at 21, drained by 31, out by 32, due back at 62
  expectAway();
  booster->ButtonOut(60);
  runUntil(63 + kEps);
  expectAway();
  runUntil(100 - kEps);
  expectAway();
  runUntil(101 + kEps);
  expectIn();
  EXPECT_EQ(maxX, kRest) << "never pushed out past its resting place";
}

TEST_F(BoosterControllerTest, AGrantDuringTheSlideOutSetsTheWaitThatFollows) {
  open(2);
  runUntil(31.5);  // sliding out on its own
  booster->ButtonOut(60);
  runUntil(92 - kEps);
  expectAway();
  runUntil(93 + kEps);
  expectIn();
  EXPECT_EQ(maxX, kRest);
}

}  // namespace
}  // namespace fc
