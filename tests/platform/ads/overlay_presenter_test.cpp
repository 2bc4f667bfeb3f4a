// The on-screen ad overlay: countdown, close button, input blocking, survival across loads.
#include "platform/ads/overlay_presenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ads/ad_views.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace fc::ads {
namespace {

// Every test begins with a rewarded ad already open over a loaded level. SetUp gets there in a
// fixed order: presenter, level, load, show, with a frame after each of the last three so that its
// results are delivered before the next step relies on them.
class OverlayPresenterTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    log::setEcho(false);
    resetNetwork();
    setLoadDelay(0);
    setPresenter(std::make_shared<OverlayPresenter>());
    // Both build list entries share this builder, so each level load points gameButton at the
    // newly made button. The button is large and has an image, so it would be a target for the
    // pointer if the overlay let taps through.
    auto level = [this](Scene& s, std::string*) {
      SceneObject* hud = s.createRoot("HUD");
      hud->addComponent<Canvas>();
      gameButton = hud->createChild("Play");
      gameButton->addComponent<RectTransform>()->setSizeDelta({1080, 1920});
      gameButton->addComponent<Image>();
      gameButton->addComponent<Button>();
      return true;
    };
    engine.setBuildList({{"one", level}, {"two", level}});
    engine.loadScene(0);
    engine.flushSceneLoads();
    engine.step(kFrame);

    ad = RewardedAd::create("unit");
    ad->onUserEarnedReward = [this](const Reward&) { events.push_back("reward"); };
    ad->onAdClosed = [this] { events.push_back("closed"); };
    ad->loadAd({});
    engine.step(kFrame);
    // show() needs a loaded ad, which the frame before has provided.
    ad->show();
    engine.step(kFrame);  // opening: the overlay is built
  }
  void TearDown() override { resetNetwork(); }

  void runFor(double seconds) {
    const double end = engine.time.realNow + seconds - 1e-6;
    while (engine.time.realNow < end) engine.step(kFrame);
  }
  SceneObject* overlay() const { return engine.findObject("/AdOverlay"); }
  // Looks up the overlay and its child without checking for null, so it may be called only while
  // the ad is showing. The same goes for closeButtonCentre().
  std::string countdown() const { return overlay()->find("Countdown")->getComponent<Text>()->text(); }
  glm::vec2 closeButtonCentre() const {
    return overlay()->find("Close")->getComponent<RectTransform>()->worldRect().center();
  }

  Engine engine;
  SceneObject* gameButton = nullptr;
  std::shared_ptr<RewardedAd> ad;
  std::vector<std::string> events;
};

TEST_F(OverlayPresenterTest, CoversEverythingAndCountsDown) {
  ASSERT_NE(overlay(), nullptr);
  // Living in the kept scene is what lets the overlay survive the load of the second level further
  // down.
  EXPECT_EQ(overlay()->scene(), &engine.keptScene());
  UiSystem& ui = UiSystem::of(engine);
  const glm::vec2 centre = engine.input.screenSize() * 0.5f;
  EXPECT_EQ(ui.hitTest(centre), overlay()->find("Shade")) << "the game's widgets get no pointer";
  // The escaped bytes are the UTF-8 form of the ellipsis character.
  EXPECT_EQ(countdown(), "Reward in 3\xE2\x80\xA6");
  runFor(1.1);
  EXPECT_EQ(countdown(), "Reward in 2\xE2\x80\xA6");

  engine.loadScene(1);
  engine.step(kFrame);
  ASSERT_NE(overlay(), nullptr) << "kept across loads while it shows";
}

TEST_F(OverlayPresenterTest, WatchedToTheEndItRewardsThenClosesAndGoes) {
  // The extra 0.1 s carries the run past the end, so that the reward, the close and the removal of
  // the overlay have all happened.
  runFor(kOverlaySeconds + 0.1);
  EXPECT_EQ(events, (std::vector<std::string>{"reward", "closed"}));
  EXPECT_EQ(overlay(), nullptr);
}

TEST_F(OverlayPresenterTest, TheCloseButtonEndsItWithoutReward) {
  runFor(1);
  // Fetched before the tap so that the check afterwards looks at the button that lay under the
  // overlay at that moment.
  Button* play = gameButton->getComponent<Button>();
  engine.input.tap(closeButtonCentre());
  runFor(0.1);
  EXPECT_EQ(events, std::vector<std::string>{"closed"});
  // The tap must be used up by the overlay and not reach the game's button as well.
  EXPECT_FALSE(play->pressed());
  EXPECT_EQ(overlay(), nullptr);
  // Running for a full ad length after the close shows that the countdown died with the overlay:
  // no late reward and no second close.
  runFor(kOverlaySeconds);
  EXPECT_EQ(events, std::vector<std::string>{"closed"});
}

}  // namespace
}  // namespace fc::ads
