// The rewarded bonuses of the HUD, through the ad wrapper and the simulated network.
#include <gtest/gtest.h>

#include "game/crew/worker_controller.h"
#include "game/economy/all_button_script.h"
#include "game/economy/auto_fly_energy.h"
#include "game/economy/booster_controller.h"
#include "platform/ads/ad_network.h"
#include "platform/ads/ad_presenter.h"
#include "services/ad_service_controller.h"
#include "tests/game/level/level_fixture.h"

namespace fc::testing {
namespace {

// Drives the HUD's rewarded-video requests and their grants on a fixture level that also gets
// popups, offers, a pickup and an ad wrapper. The tests call open() before any request, because it
// loads the level and waits for the simulated network's video. A request then passes through the
// wrapper to the network, and time has to be stepped past the watch time before the reward shows
// in the level and on the HUD. Other tests call the grant or failure method directly and skip the
// video. Network settings are global, so they are reset before and after each test.
class RewardsTest : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    ads::resetNetwork();
    // Has to stay below the 0.2 s that open() steps, or the first request would find no video
    // loaded.
    ads::setLoadDelay(0.1f);
  }
  void TearDown() override {
    ads::resetNetwork();
    LevelFixture::TearDown();
  }

  /// The level with the reward popups, the two offers, the pickup and the ad wrapper added.
  void open(LevelSpec layout = {}) {
    // The layout is a copy, so the camera can be forced on without touching the caller's spec.
    layout.camera = true;
    load(layout);
    SceneObject* h = engine.findObject("/HUD");
    popupGetMoney = inactive(h, "PopupGetMoney");
    hud->popupGetMoney = popupGetMoney;
    hud->getmoneyincome = engine.createObject("Amount", popupGetMoney)->addComponent<Text>();
    popupAdNotAvailable = inactive(h, "PopupNoAd");
    hud->popupAdNotAvailable = popupAdNotAvailable;
    hud->adsRewardSquad = offer(h, "SquadOffer");
    hud->adsRewardSpeed = offer(h, "SpeedOffer");
    // Added before the steps below, so the pickup has started by the time a test reads its
    // position.
    pickup->addComponent<AutoFlyEnergy>();
    engine.createObject("Ads")->addComponent<AdServiceController>();
    stepSeconds(0.2);  // the wrapper has started and its video has loaded
  }
  // Starts hidden, so a later activeSelf() of true shows that the code under test opened it.
  SceneObject* inactive(SceneObject* parent, const char* name) {
    SceneObject* o = engine.createObject(name, parent);
    o->setActive(false);
    return o;
  }
  // The bar and the show time are filled in before the next engine step, so the booster has both
  // when it first updates.
  SceneObject* offer(SceneObject* parent, const char* name) {
    SceneObject* o = engine.createObject(name, parent);
    auto* b = o->addComponent<BoosterController>();
    b->filter = engine.createObject("Bar", o)->addComponent<Image>();
    b->timeshow = 1000;
    return o;
  }
  int eventCount(const std::string& name) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const analytics::Event& e : analytics::recentEvents()) n += e.name == name;
    return n;
  }

  SceneObject *popupGetMoney = nullptr, *popupAdNotAvailable = nullptr;
};

// The basis is 150 + 100 = 250 and nine tenths of it is 225, so a balance of 20 ends at 245.
TEST_F(RewardsTest, TheMoneyVideoPaysNineTenthsOfTheBasisAndSendsThePickupHome) {
  open({.strengBase = 150});  // basis: the next Strength and Speed prices, 150 + 100 at levels 1
  level->moneyTotal = 20;
  const glm::vec3 home = pickup->localPosition();
  pickup->setLocalPosition(home + glm::vec3(3, 1, 0));  // somewhere along its flight

  hud->RewardVideoGetMoney();
  // The event is logged when the video is requested, not when it pays, so it counts requests.
  EXPECT_EQ(eventCount("reward_received_money"), 1);
  EXPECT_EQ(level->moneyTotal, 20) << "nothing before the reward is earned";
  stepSeconds(ads::kHeadlessWatchSeconds + 0.1);
  EXPECT_EQ(level->moneyTotal, 245);
  EXPECT_EQ(hud->getmoneyincome->text(), "225");
  EXPECT_EQ(hud->moneytxt->text(), "245");
  EXPECT_TRUE(popupGetMoney->activeSelf());
  EXPECT_EQ(pickup->localPosition(), home);
  // 245 covers the Strength price of 150, which the starting 20 did not.
  EXPECT_TRUE(button(streng)->interactable()) << "the buttons follow the new balance";
  EXPECT_FALSE(popupAdNotAvailable->activeSelf());
}

class RewardEventsTest : public RewardsTest, public ::testing::WithParamInterface<ads::Mode> {};

TEST_P(RewardEventsTest, EveryRequestLogsItsEventWhateverTheOutcome) {
  using Request = void (AllButtonScript::*)();
  const std::pair<Request, const char*> requests[] = {
      {&AllButtonScript::RewardVideoGetMoney, "reward_received_money"},
      {&AllButtonScript::RewardVideoGetSquad, "reward_squad"},
      {&AllButtonScript::RewardVideoGetx2Speed, "reward_double_speed"},
      {&AllButtonScript::RewardVideoGetx2MoneyOffline, "money_offlinex2"},
  };
  const bool noVideo = GetParam() == ads::Mode::NoFill;
  // Set before open(), so that even the first load runs in the mode under test.
  ads::setMode(GetParam());
  open();
  // All requests share one level, so each pass has to end with the popup hidden and, in Fill mode,
  // a new video ready for the next.
  for (auto [request, event] : requests) {
    SCOPED_TRACE(event);
    const size_t before = analytics::recentEvents().size();
    (hud->*request)();
    // Exactly one event has to appear during the call itself, before any frame is stepped.
    ASSERT_EQ(analytics::recentEvents().size(), before + 1);
    EXPECT_EQ(analytics::recentEvents().back().name, event);
    // Without a video the popup shows at once; a video plays first and grants.
    EXPECT_EQ(popupAdNotAvailable->activeSelf(), noVideo);
    stepSeconds(ads::kHeadlessWatchSeconds + 3.5);  // played and reloaded, or the popup gone
    EXPECT_FALSE(popupAdNotAvailable->activeSelf());
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, RewardEventsTest, ::testing::Values(ads::Mode::Fill, ads::Mode::NoFill),
                         [](const auto& info) { return std::string(ads::modeName(info.param)); });

// The checks fall at 2.9 s and 3.05 s after the first failure. The second failure at 1 s must not
// restart the count, which would keep the popup up until 4 s.
TEST_F(RewardsTest, TheNoVideoPopupHidesThreeSecondsAfterTheFirstFailure) {
  open();
  hud->AdsFail();
  stepSeconds(1);
  hud->AdsFail();
  stepSeconds(1.9);
  EXPECT_TRUE(popupAdNotAvailable->activeSelf());
  stepSeconds(0.15);
  EXPECT_FALSE(popupAdNotAvailable->activeSelf()) << "3 s after the first failure";
}

TEST_F(RewardsTest, TheSquadGrantBringsThreeHelpersOneAndAHalfSecondsApart) {
  open();
  level->Worker2Template->addComponent<WorkerController>()->setEnabled(false);  // the two-role template
  const size_t before = level->ListWorker2.size();
  const double grantedAt = engine.time.now;
  hud->GetSquad();
  const double arrivals[] = {1.5, 3.0, 4.5};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The wait is worked out from the grant time, so frame rounding does not add up over the three
    // arrivals. The first pass checks at 1.45 s and 1.55 s.
    stepSeconds(grantedAt + arrivals[i] - 0.05 - engine.time.now);
    EXPECT_EQ(level->ListWorker2.size(), before + i);
    stepSeconds(0.1);
    ASSERT_EQ(level->ListWorker2.size(), before + i + 1);
    SceneObject* helper = level->ListWorker2.back().get();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->parent(), level->worker2allobj.get());
    WorkerController* w = helper->getComponent<WorkerController>();
    EXPECT_TRUE(w->helper);
    EXPECT_NEAR(w->timehelper, grantedAt + arrivals[i], 0.05);
    EXPECT_EQ(stateOf(truck), "spawn");
  }
  // Runs to about 7.5 s, past the 6 s at which a fourth helper would have come.
  stepSeconds(3);
  EXPECT_EQ(level->ListWorker2.size(), before + 3);
}

// The second grant at 20 s moves the end to 80 s, so the boost still runs at 79 s and is over at
// 80.1 s. Ignoring that grant would end it at 60 s, and adding the times up would end it at 120 s.
TEST_F(RewardsTest, TheDoubleSpeedGrantRunsSixtySecondsFromTheLatestGrant) {
  open();
  hud->Getx2Speed();
  EXPECT_TRUE(level->boosterspeedup);
  EXPECT_EQ(level->timeboosterspeedup, 60);
  stepSeconds(20);
  hud->Getx2Speed();
  stepSeconds(59);
  EXPECT_TRUE(level->boosterspeedup);
  stepSeconds(1.1);
  EXPECT_FALSE(level->boosterspeedup);
}

}  // namespace
}  // namespace fc::testing
