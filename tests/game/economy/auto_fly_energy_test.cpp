// The flying pickup: its flight schedule, the tap ray against its layers, going back home.
#include "game/economy/auto_fly_energy.h"

#include <gtest/gtest.h>

#include "game/economy/all_button_script.h"
#include "platform/analytics/analytics_sdk.h"
#include "platform/camera/camera.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/colliders.h"
#include "services/zeph_sdk.h"

namespace fc {
namespace {

// As a mask this is 1 << 8 = 256. The wall and the other collider sit on layer 3, whose bit is not
// in it.
constexpr int kPickupLayer = 8;

// Builds a small scene in which the pickup hangs under the main camera, then counts money reward
// events to tell whether a tap was taken.
class AutoFlyEnergyTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    log::setEcho(false);
    analytics::resetAnalytics();
    // Runs when the engine loads the scene, and stores the created objects in the fixture's
    // pointers, which are null until then.
    auto scene = [this](Scene& s, std::string*) {
      s.createRoot("Services")->addComponent<ZephSDk>();
      s.createRoot("HUD")->addComponent<AllButtonScript>();
      SceneObject* cam = s.createRoot("MainCamera");
      cam->addComponent<Camera>()->setMain(true);  // orthographic, looking along +z
      pickup = cam->createChild("Pickup");
      pickup->setLocalPosition({0, 0, 10});
      pickup->setLayer(kPickupLayer);
      pickup->addComponent<BoxCollider>()->size = {2, 2, 2};
      auto* path = pickup->addComponent<PathAnimation>();
      path->waypoints = {{6, 0, 10}};
      path->duration = 4;
      // Without autoplay the path stays still until AutoFlyEnergy starts it.
      path->autoplay = false;
      // The path and the layer mask are set before the component joins the object, so they are in
      // place the first time it runs.
      auto fly = std::make_unique<AutoFlyEnergy>();
      fly->energy = path;
      fly->layer = 1u << kPickupLayer;
      pickup->addComponent(std::move(fly));
      // Another collider in front of the pickup, on a layer the tap ignores.
      SceneObject* wall = s.createRoot("Wall");
      // At z 5 the wall stands between the camera and the pickup at z 10, so a ray that stopped at
      // the first collider of any layer would never reach the pickup.
      wall->setPosition({0, 0, 5});
      wall->setLayer(3);
      wall->addComponent<BoxCollider>()->size = {2, 2, 0.5f};
      other = s.createRoot("Other");
      // Four units up it spans y 3 to 5, clear of the pickup's -1 to 1, so a tap on it meets only
      // the ignored layer.
      other->setPosition({0, 4, 5});
      other->setLayer(3);
      other->addComponent<BoxCollider>()->size = {2, 2, 2};
      return true;
    };
    engine.setBuildList({{"level", scene}});
    engine.loadScene(0);
    // Carries out the requested load now; the step after it lets the components start before they
    // are used.
    engine.flushSceneLoads();
    engine.step(kFrame);
    energy = pickup->getComponent<AutoFlyEnergy>();
  }
  // The recorded events are shared by all tests in the process, so they are cleared to keep one
  // test's requests out of another's count.
  void TearDown() override { analytics::resetAnalytics(); }

  void runFor(double seconds) {
    // The small allowance keeps rounding in the summed frame times from adding an extra frame.
    const double end = engine.time.now + seconds - 1e-6;
    while (engine.time.now < end) engine.step(kFrame);
  }
  glm::vec2 screenOf(glm::vec3 world) const { return glm::vec2(Camera::main()->worldToScreenPoint(world)); }
  int moneyRequests() const {
    int n = 0;
    // The comparison yields 0 or 1, so the sum is the number of matching events.
    for (const analytics::Event& e : analytics::recentEvents()) n += e.name == "reward_received_money";
    return n;
  }

  Engine engine;
  SceneObject *pickup = nullptr, *other = nullptr;
  AutoFlyEnergy* energy = nullptr;
};

TEST_F(AutoFlyEnergyTest, ATapCountsOnlyWhenItsRayHitsThePickupsLayers) {
  struct Case {
    const char* what;
    glm::vec3 at;
    int requests;
  };
  const Case cases[] = {
      {"through another layer onto the pickup", {0, 0, 10}, 1},
      {"only another layer", {0, 4, 5}, 0},
      {"nothing", {5, -5, 10}, 0},
  };
  // At rest it takes no tap at all; held still a frame into its flight it takes them all.
  engine.input.tap(screenOf({0, 0, 10}));
  engine.step(kFrame);
  engine.step(kFrame);
  EXPECT_EQ(moneyRequests(), 0) << "the resting pickup took a tap";
  energy->fly();
  engine.step(kFrame);
  // Holding the path after a single frame keeps the pickup near its start, where its box, one unit
  // to each side, still covers the first case's aim.
  energy->interactionMovingPath(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Events pile up across the cases, so only the difference is compared.
    const int before = moneyRequests();
    engine.input.tap(screenOf(c.at));
    engine.step(kFrame);
    engine.step(kFrame);
    EXPECT_EQ(moneyRequests() - before, c.requests);
  }
}

TEST_F(AutoFlyEnergyTest, FliesAfterAMinuteAndGoesBackHomeOnTheGrant) {
  const glm::vec3 home = pickup->localPosition();
  EXPECT_EQ(energy->firstPos, home);
  // Stops just short of the interval; the margin also covers the frame already stepped in SetUp.
  runFor(AutoFlyEnergy::kFlyInterval - 0.1);
  EXPECT_EQ(pickup->localPosition(), home);
  // Reaches two seconds past the interval, about halfway along the four-second path, so the pickup
  // is clearly away from home.
  runFor(2.1);
  EXPECT_NE(pickup->localPosition(), home);

  LogCapture log;
  energy->goBackToFirstPos();
  EXPECT_TRUE(log.containsInfo("back"));
  // Checked without stepping a frame: the return is a jump, not a flight back.
  EXPECT_EQ(pickup->localPosition(), home);
  EXPECT_FALSE(energy->energy->isPlaying());
  // A path that was still running would carry the pickup off again within this second.
  runFor(1);
  EXPECT_EQ(pickup->localPosition(), home);
}

}  // namespace
}  // namespace fc
