// The ad wrapper: its log lines, the rewarded-video contract with callers, the reload cycles
// and the rewarded load retry.
#include "services/ad_service_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ads/ad_config.h"
#include "platform/ads/ad_network.h"
#include "platform/ads/ad_presenter.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fc {
namespace {

/// Holds every shown ad until the test reports on it.
struct HeldPresenter : ads::AdPresenter {
  // Each playback stays shared here after present() returns, so a test can still end it later.
  std::vector<std::shared_ptr<ads::AdPlayback>> shown;
  void present(std::shared_ptr<ads::AdPlayback> playback) override { shown.push_back(std::move(playback)); }
};

// Opens scenes holding an AdServiceController and drives the engine one fixed frame at a time, so
// loads, shows and retries happen at predictable engine times. The request() callbacks only count,
// which lets a test tell granted, failed and still pending apart.
class AdServiceControllerTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  // The network is set up through free functions, not through the engine, so it is reset before
  // and after each test. The load delay must be set before a scene opens, because the controller's
  // first loads begin there.
  void SetUp() override {
    log::setEcho(false);
    ads::resetNetwork();
    ads::setLoadDelay(0.5f);
    // Both build entries use this one builder, so loading the second scene brings in a second
    // controller.
    auto scene = [](Scene& s, std::string*) {
      s.createRoot("Ads")->addComponent<AdServiceController>();
      return true;
    };
    engine.setBuildList({{"boot", scene}, {"level", scene}});
  }
  void TearDown() override { ads::resetNetwork(); }

  /// Opens the boot scene and waits for the start's loads.
  AdServiceController& start() {
    engine.loadScene(0);
    engine.flushSceneLoads();
    engine.step(kFrame);
    // With the 0.5 s delay this waits 0.55 s: the extra 0.05 s is three frames of slack for the
    // loads to report back.
    runFor(ads::loadDelay() + 0.05);
    return *AdServiceController::instance;
  }
  void runFor(double seconds) {
    // The small tolerance keeps rounding in the summed frame times from costing an extra frame.
    // Time moves in whole frames, so the wait can end up to one frame late.
    const double end = engine.time.realNow + seconds - 1e-6;
    while (engine.time.realNow < end) engine.step(kFrame);
  }
  // The counters add up over all requests of a test. A sum of granted and failed that is still 0
  // means neither callback has run.
  void request(AdServiceController& ads) {
    ads.ShowWitchCallback([this] { ++granted; }, [this] { ++failed; });
  }

  Engine engine;
  LogCapture log;
  int granted = 0, failed = 0;
};

TEST_F(AdServiceControllerTest, StartLoadsAnInterstitialAndAVideoButNoBanner) {
  AdServiceController& ads = start();
  EXPECT_EQ(ads.App_ID, ads::units().appId);
  EXPECT_TRUE(ads::isInitialized());
  // Fatal on purpose, since the lines below dereference both ads.
  ASSERT_TRUE(ads.interstitial && ads.rewardedAd);
  EXPECT_EQ(ads.interstitial->unitId(), ads::units().interstitialUnit);
  EXPECT_EQ(ads.rewardedAd->unitId(), ads::units().rewardedUnit);
  EXPECT_TRUE(ads.interstitial->isLoaded());
  EXPECT_TRUE(ads.rewardedAd->isLoaded());
  EXPECT_FALSE(ads.bannerView);
  EXPECT_TRUE(log.containsInfo("HandleAdLoaded event received"));
  EXPECT_TRUE(log.containsInfo("HandleRewardedAdLoaded event received"));
}

TEST_F(AdServiceControllerTest, EveryHandlerWritesItsLine) {
  AdServiceController& ads = start();
  // The handlers are called directly here, without a ShowWitchCallback() before them, so both
  // callbacks get something harmless to run.
  ads.fail = [] {};
  ads.complete = [] {};
  struct Case {
    std::function<void()> call;
    const char* line;
  };
  // The rows pin the exact text, including the edge cases: an empty message leaves the trailing
  // space, a whole reward prints as 10 and not 10.0, and a fraction keeps its digits as 2.5.
  const Case cases[] = {
      {[&] { ads.HandleOnAdLoaded(); }, "HandleAdLoaded event received"},
      {[&] { ads.HandleOnAdFailedToLoad("No fill"); }, "HandleFailedToReceiveAd event received with message: No fill"},
      {[&] { ads.HandleOnAdOpened(); }, "HandleAdOpened event received"},
      {[&] { ads.HandleOnAdClosed(); }, "HandleAdClosed event received"},
      {[&] { ads.HandleOnAdLeavingApplication(); }, "HandleAdLeavingApplication event received"},
      {[&] { ads.HandleOnInterstitialAdLoaded(); }, "HandleAdLoaded event received"},
      {[&] { ads.HandleOnAdInterstitialFailedToLoad(""); }, "HandleFailedToReceiveAd event received with message: "},
      {[&] { ads.HandleOnInterstitialAdOpened(); }, "HandleAdOpened event received"},
      {[&] { ads.HandleOnInterstitialAdClosed(); }, "HandleAdClosed event received"},
      {[&] { ads.HandleOnInterstitialAdLeavingApplication(); }, "HandleAdLeavingApplication event received"},
      {[&] { ads.HandleRewardedAdLoaded(); }, "HandleRewardedAdLoaded event received"},
      {[&] { ads.HandleRewardedAdFailedToLoad("Network error"); },
       "HandleRewardedAdFailedToLoad event received with message: Network error"},
      {[&] { ads.HandleRewardedAdOpening(); }, "HandleRewardedAdOpening event received"},
      {[&] { ads.HandleRewardedAdFailedToShow("Ad is not ready"); },
       "HandleRewardedAdFailedToShow event received with message: Ad is not ready"},
      {[&] { ads.HandleUserEarnedReward({10, "coins"}); }, "HandleRewardedAdRewarded event received for 10 coins"},
      {[&] { ads.HandleUserEarnedReward({2.5, "gems"}); }, "HandleRewardedAdRewarded event received for 2.5 gems"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Cleared before each call, so a size of 1 proves that this handler wrote exactly one line.
    log.clear();
    c.call();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Info);
    EXPECT_EQ(log.lines()[0].text, c.line);
  }
  log.clear();
  ads.HandleRewardedAdClosed();
  EXPECT_TRUE(log.lines().empty()) << "a close is not logged";
}

TEST_F(AdServiceControllerTest, NetworkFailuresReachTheLogWithTheirMessage) {
  // Set before start(), so the loads made at the start already fail.
  ads::setMode(ads::Mode::NoFill);
  AdServiceController& ads = start();
  ads.RequestBanner();
  runFor(1);
  EXPECT_EQ(log.count("HandleFailedToReceiveAd event received with message: No fill"), 2) << "interstitial and banner";
  // Just one, because about 1.6 s have passed since the start and the first retry of a failed
  // video comes only after 5 s.
  EXPECT_EQ(log.count("HandleRewardedAdFailedToLoad event received with message: No fill"), 1);
}

TEST_F(AdServiceControllerTest, AWatchedVideoGrantsOnceThenTheNextOneLoads) {
  AdServiceController& ads = start();
  // Copied before the request, because the close puts a new ad into ads.rewardedAd.
  auto shown = ads.rewardedAd;
  request(ads);
  // The call itself decides nothing; the outcome arrives in later frames.
  EXPECT_EQ(granted + failed, 0);
  runFor(ads::kHeadlessWatchSeconds + 0.1);
  EXPECT_EQ(granted, 1);
  EXPECT_EQ(failed, 0);
  EXPECT_TRUE(log.containsInfo("HandleRewardedAdOpening event received"));
  EXPECT_TRUE(log.containsInfo("HandleRewardedAdRewarded event received for 10 coins"));
  EXPECT_NE(ads.rewardedAd, shown) << "the close requested a new video";
  runFor(ads::loadDelay());
  EXPECT_TRUE(ads.rewardedAd->isLoaded());
}

// The held presenter ends the video by hand before any reward, a case the headless presenter,
// which watches to the end, does not give.
TEST_F(AdServiceControllerTest, AVideoClosedEarlyRunsNeitherAndReloads) {
  auto presenter = std::make_shared<HeldPresenter>();
  ads::setPresenter(presenter);
  AdServiceController& ads = start();
  auto shown = ads.rewardedAd;
  request(ads);
  engine.step(kFrame);
  ASSERT_EQ(presenter->shown.size(), 1u);
  presenter->shown[0]->close();
  // One second is longer than the 0.5 s load delay, so the replacement has time to finish loading.
  runFor(1);
  EXPECT_EQ(granted + failed, 0);
  EXPECT_NE(ads.rewardedAd, shown);
  EXPECT_TRUE(ads.rewardedAd->isLoaded());
}

TEST_F(AdServiceControllerTest, AVideoThatCannotBeShownFailsLater) {
  AdServiceController& ads = start();
  // The video is loaded and only its showing fails, so the request takes the network's event path
  // instead of the immediate failure for a missing ad.
  ads::failNextShows(1);
  request(ads);
  EXPECT_EQ(failed, 0) << "the failure comes as the network's event";
  // Longer than a full watch, so a wrong grant would also show up by now.
  runFor(ads::kHeadlessWatchSeconds + 0.5);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(granted, 0);
  EXPECT_TRUE(log.containsInfo("HandleRewardedAdFailedToShow event received with message: Ad failed to show"));
}

TEST_F(AdServiceControllerTest, WithNothingLoadedTheFailureRunsAtOnceAndNothingIsRequested) {
  // Opened by hand because start() would wait until the loads are done.
  engine.loadScene(0);
  engine.flushSceneLoads();
  engine.step(kFrame);  // the start's loads are on their way
  AdServiceController& ads = *AdServiceController::instance;
  auto loading = ads.rewardedAd;
  request(ads);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(granted, 0);
  EXPECT_EQ(ads.rewardedAd, loading);
  // The pending load finishes during this wait. The counts staying put shows that the late video
  // is not played for a request that has already failed.
  runFor(ads::kHeadlessWatchSeconds + 1);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(granted, 0);
  EXPECT_EQ(ads.rewardedAd, loading);
}

TEST_F(AdServiceControllerTest, EveryRequestEndsInExactlyOneOfItsActions) {
  ads::setMode(ads::Mode::Flaky);
  // A fixed seed, so that the mix of successes and failures does not change from run to run.
  ads::setSeed(3);
  AdServiceController& ads = start();
  int grants = 0, failures = 0;
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    // Counts the callbacks of this request alone. It is captured by reference and dies with the
    // iteration, so no callback may arrive later than the waits below.
    int mine = 0;
    ads.ShowWitchCallback([&] { ++mine, ++grants; }, [&] { ++mine, ++failures; });
    runFor(ads::kHeadlessWatchSeconds + 0.2);
    EXPECT_EQ(mine, 1);
    // The wait runs from 2 s (i = 0) to 6 s (i = 4), so it can end before or after a first retry
    // at 5 s. Checking again afterwards catches a second, late callback.
    runFor(2 + i % 5);  // sometimes the next video has loaded, sometimes not
    EXPECT_EQ(mine, 1);
  }
  // Without both outcomes the loop would have tested only one of the two paths.
  EXPECT_GT(grants, 0);
  EXPECT_GT(failures, 0);
}

TEST_F(AdServiceControllerTest, InterstitialsShowOnlyWhenLoadedAndAreReplacedAtOnce) {
  engine.loadScene(0);
  engine.flushSceneLoads();
  engine.step(kFrame);
  AdServiceController& ads = *AdServiceController::instance;
  auto loading = ads.interstitial;
  ads.ShowInterstitial();
  EXPECT_EQ(ads.interstitial, loading) << "nothing loaded: nothing shown, nothing requested";

  runFor(ads::loadDelay() + 0.05);
  auto shown = ads.interstitial;
  ads.ShowInterstitial();
  // The replacement is requested by the show itself, while a rewarded video is replaced only on
  // its close. No frame has run yet, so it must still be loading.
  EXPECT_NE(ads.interstitial, shown);
  EXPECT_EQ(ads.interstitial->state(), ads::AdState::Loading);
  runFor(ads::kHeadlessWatchSeconds + 0.1);
  EXPECT_EQ(shown->state(), ads::AdState::Closed);
  EXPECT_TRUE(log.containsInfo("HandleAdOpened event received"));
  EXPECT_TRUE(log.containsInfo("HandleAdClosed event received"));
}

TEST_F(AdServiceControllerTest, ACopyInALaterSceneRemovesItself) {
  AdServiceController& first = start();
  engine.loadScene(1);
  // The first frame carries out the load; the second lets the copy's removal take effect before
  // the objects are counted.
  engine.step(kFrame);
  engine.step(kFrame);
  EXPECT_EQ(AdServiceController::instance, &first);
  EXPECT_EQ(engine.findObjectsOfType<AdServiceController>().size(), 1u);
}

TEST_F(AdServiceControllerTest, AFailedVideoLoadIsRetriedWithGrowingWaitsUntilOneLoads) {
  ads::setMode(ads::Mode::NoFill);
  // Without a load delay, the gap between two requests is the retry wait alone, give or take
  // frames.
  ads::setLoadDelay(0);
  engine.loadScene(0);
  engine.flushSceneLoads();
  engine.step(kFrame);
  AdServiceController& ads = *AdServiceController::instance;

  // The real time of each new rewarded ad object, i.e. of each load request.
  std::vector<double> loads{engine.time.realNow};
  // Notes the time whenever the ad object differs from the one seen a frame earlier. The
  // comparison starts afresh on each call, so a change made between two calls is not recorded.
  auto watch = [&](double seconds) {
    const double end = engine.time.realNow + seconds;
    auto last = ads.rewardedAd;
    while (engine.time.realNow < end) {
      engine.step(kFrame);
      if (ads.rewardedAd != last) loads.push_back(engine.time.realNow), last = ads.rewardedAd;
    }
  };
  // The six waits add up to 5 + 10 + 20 + 40 + 60 + 60 = 195 s, so 200 s just covers them and
  // gives seven entries with the initial one.
  watch(200);
  const double expected[] = {5, 10, 20, 40, 60, 60};
  ASSERT_GE(loads.size(), 7u);
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(loads[i + 1] - loads[i], expected[i], 2.5 * kFrame) << "wait " << i;

  // A load that succeeds resets the wait.
  ads::setMode(ads::Mode::Fill);
  // The longest wait is 60 s, so 61 s is certain to include a retry, which now succeeds.
  watch(61);
  ASSERT_TRUE(ads.rewardedAd->isLoaded());
  EXPECT_EQ(ads.rewardedRetryDelay(), AdServiceController::kFirstRetrySeconds);
  // The loaded video can still be shown; it is the load after its close that fails.
  ads::setMode(ads::Mode::NoFill);
  request(ads);
  loads.clear();
  watch(ads::kHeadlessWatchSeconds + 0.2);  // shown, rewarded, closed: the reload fails
  ASSERT_EQ(loads.size(), 1u);
  // The retry comes 5 s after the failed reload and the next one 10 s after that, at 15 s, so this
  // window holds exactly one. A wait that had not been reset would leave it empty.
  watch(10);
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_NEAR(loads[1] - loads[0], 5, 2.5 * kFrame);
}

}  // namespace
}  // namespace fc
