// The simulated ad network: when events arrive, what each mode serves, how a video plays.
#include "platform/ads/ad_network.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ads/ad_presenter.h"
#include "platform/ads/ad_views.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fc::ads {
namespace {

// The network's mode, seed and delay are global, so they are reset on both sides of a test. The
// engine belongs to the fixture, and its time moves only through step(), so delays pass in
// simulated seconds and not in real ones.
class AdNetworkTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    log::setEcho(false);
    resetNetwork();
  }
  void TearDown() override { resetNetwork(); }

  void runFor(double seconds) {
    // The small tolerance absorbs rounding in the summed frame times. Without it a sum a hair
    // short of the end would cost an extra frame: 0.45 s is meant to be 27 frames of 1/60 s.
    const double end = engine.time.realNow + seconds - 1e-6;
    while (engine.time.realNow < end) engine.step(kFrame);
  }

  /// A rewarded ad whose events are written to `events` as they arrive.
  std::shared_ptr<RewardedAd> recordedRewarded() {
    auto ad = RewardedAd::create("unit");
    ad->onAdLoaded = [this] { events.push_back("loaded"); };
    ad->onAdFailedToLoad = [this](const std::string& m) { events.push_back("failed to load: " + m); };
    ad->onAdOpening = [this] { events.push_back("opening"); };
    ad->onAdFailedToShow = [this](const std::string& m) { events.push_back("failed to show: " + m); };
    ad->onUserEarnedReward = [this](const Reward& r) {
      // The amount is cut to an integer so that it prints as "10" and not with decimals, which
      // gives "reward 10 coins" in the tests below.
      events.push_back("reward " + std::to_string(static_cast<int>(r.amount)) + " " + r.type);
    };
    ad->onAdClosed = [this] { events.push_back("closed"); };
    return ad;
  }

  Engine engine;
  std::vector<std::string> events;
};

TEST_F(AdNetworkTest, ALoadAnswersAfterItsDelayFromALaterFrame) {
  setLoadDelay(0.5f);
  auto ad = recordedRewarded();
  ad->loadAd({});
  EXPECT_EQ(ad->state(), AdState::Loading);
  // The two runs bracket the delay of 0.5 s: at 0.45 s nothing may have arrived, and at 0.55 s the
  // answer must be there.
  runFor(0.45);
  EXPECT_TRUE(events.empty());
  runFor(0.1);
  EXPECT_EQ(events, std::vector<std::string>{"loaded"});
  EXPECT_TRUE(ad->isLoaded());

  // Even without a delay nothing arrives inside the call.
  setLoadDelay(0);
  auto second = recordedRewarded();
  events.clear();
  second->loadAd({});
  EXPECT_TRUE(events.empty());
  engine.step(kFrame);
  EXPECT_EQ(events, std::vector<std::string>{"loaded"});
}

TEST_F(AdNetworkTest, ModesDecideWhatLoads) {
  setLoadDelay(0);
  // Makes 24 loads and returns one letter for each: L for loaded, N for no fill, E for a network
  // error, and ? for no answer or an unexpected message. Setting the seed on each call restarts
  // the random sequence, so two calls with equal arguments can be compared letter by letter.
  auto outcomes = [&](Mode m, uint64_t seed) {
    setMode(m);
    setSeed(seed);
    std::string out;
    for (int i = 0; i < 24; ++i) {
      auto ad = RewardedAd::create("unit");
      std::string message;
      ad->onAdFailedToLoad = [&](const std::string& text) { message = text; };
      ad->loadAd({});
      // With no delay, one frame brings the answer, while `message`, which the callback holds by
      // reference, is still in scope.
      engine.step(kFrame);
      out += ad->isLoaded() ? 'L' : message == "No fill" ? 'N' : message == "Network error" ? 'E' : '?';
    }
    return out;
  };
  EXPECT_EQ(outcomes(Mode::Fill, 1), std::string(24, 'L'));
  EXPECT_EQ(outcomes(Mode::NoFill, 1), std::string(24, 'N'));
  const std::string flaky = outcomes(Mode::Flaky, 7);
  EXPECT_NE(flaky.find('L'), std::string::npos) << flaky;
  EXPECT_NE(flaky.find_first_of("NE"), std::string::npos) << flaky;
  EXPECT_EQ(flaky.find('?'), std::string::npos) << flaky;
  EXPECT_EQ(outcomes(Mode::Flaky, 7), flaky) << "the same seed serves the same run";
}

TEST_F(AdNetworkTest, ModeNamesAndUnknownOnes) {
  LogCapture log;
  EXPECT_TRUE(setMode("nofill"));
  EXPECT_EQ(mode(), Mode::NoFill);
  // An unknown name is refused with one warning and the earlier mode stays in force; it does not
  // fall back to a default.
  EXPECT_FALSE(setMode("sometimes"));
  EXPECT_EQ(mode(), Mode::NoFill);
  EXPECT_EQ(log.count("expected fill, nofill or flaky"), 1);
}

TEST_F(AdNetworkTest, AHeadlessVideoOpensEarnsAndCloses) {
  setLoadDelay(0);
  auto ad = recordedRewarded();
  ad->loadAd({});
  engine.step(kFrame);
  events.clear();

  ad->show();
  EXPECT_TRUE(events.empty()) << "opening comes from the pump, not from show()";
  EXPECT_FALSE(ad->isLoaded());
  engine.step(kFrame);
  EXPECT_EQ(events, std::vector<std::string>{"opening"});
  EXPECT_TRUE(fullScreenAdShowing());
  // Stops 0.1 s before the end, when only the opening may have been reported; the next 0.2 s cross
  // the end. The reward must come before the close, so a game may grant it before it resumes.
  runFor(kHeadlessWatchSeconds - 0.1);
  EXPECT_EQ(events.size(), 1u);
  runFor(0.2);
  EXPECT_EQ(events, (std::vector<std::string>{"opening", "reward 10 coins", "closed"}));
  EXPECT_EQ(ad->state(), AdState::Closed);
  EXPECT_FALSE(fullScreenAdShowing());

  events.clear();
  ad->show();  // spent
  engine.step(kFrame);
  EXPECT_EQ(events, std::vector<std::string>{"failed to show: Ad is not ready"});
}

TEST_F(AdNetworkTest, AFailedShowLeavesTheVideoLoadedAndARepeatedShowWaitsForIt) {
  setLoadDelay(0);
  auto ad = recordedRewarded();
  ad->loadAd({});
  engine.step(kFrame);
  events.clear();

  // The one planned failure is used up by the first show(). The second is refused for another
  // reason: the first call has already taken the ad out of the loaded state. Once the failure is
  // delivered the ad counts as loaded again, so the third show() opens it without a new load.
  failNextShows(1);
  ad->show();
  ad->show();  // before the failure arrives: not loaded, so it cannot open a second time
  engine.step(kFrame);
  EXPECT_EQ(events, (std::vector<std::string>{"failed to show: Ad failed to show", "failed to show: Ad is not ready"}));
  EXPECT_TRUE(ad->isLoaded());

  events.clear();
  ad->show();
  engine.step(kFrame);
  EXPECT_EQ(events, std::vector<std::string>{"opening"});
}

TEST_F(AdNetworkTest, ADroppedAdStillReports) {
  setLoadDelay(0.2f);
  // Lives outside the inner block because the callback writes to it after the test has let go of
  // the ad.
  int loaded = 0;
  {
    // This is the test's only pointer to the ad, and it goes at the end of the block, well before
    // the 0.2 s delay is over. The callback must still run, so a pending load cannot depend on the
    // caller keeping the ad.
    auto ad = InterstitialAd::create("unit");
    ad->onAdLoaded = [&] { ++loaded; };
    ad->loadAd({});
  }
  runFor(0.3);
  EXPECT_EQ(loaded, 1);
}

TEST_F(AdNetworkTest, ABannerLoadsAndAClickOpensLeavesAndCloses) {
  setLoadDelay(0);
  auto banner = BannerView::create("unit", AdSize::banner(), AdPosition::Top);
  banner->onAdLoaded = [&] { events.push_back("loaded"); };
  banner->onAdOpening = [&] { events.push_back("opening"); };
  banner->onAdLeavingApplication = [&] { events.push_back("leaving"); };
  banner->onAdClosed = [&] { events.push_back("closed"); };
  // Had this click counted, "opening" would appear ahead of "loaded" in the list. The click after
  // the load delivers its three events in a single frame.
  banner->click();  // not loaded yet: nothing to tap
  banner->loadAd({});
  engine.step(kFrame);
  banner->click();
  engine.step(kFrame);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "leaving", "closed"}));
}

}  // namespace
}  // namespace fc::ads
