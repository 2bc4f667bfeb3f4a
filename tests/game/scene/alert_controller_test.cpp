// AlertController: the drop-and-shake timeline of three sirens and when each one lights up.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/scene/alert_controller.h"
#include "platform/anim/animation_player.h"
#include "platform/core/engine.h"

namespace fc {
namespace {

// Each siren is placed inactive at y -1 with its light's player disabled. By the first check all
// three are active at y 2, so the controller lifts them itself and later lands them at the height
// where they were placed.
TEST(AlertControllerTest, ThreeSirensDropAndShakeInTurnAndLightWhenTheirShakeEnds) {
  Engine engine;
  std::vector<SceneObject*> sirens;
  std::vector<AnimationPlayer*> lights;
  auto* alert = engine.createObject("Alerts")->addComponent<AlertController>();
  for (int k = 0; k < 3; ++k) {
    SceneObject* siren = engine.createObject("Siren" + std::to_string(k));
    siren->setPosition({2.0f * k, -1, 4});
    // The light sits two levels down, under a body, and the controller is given only the siren, so
    // it has to find the player from there.
    SceneObject* light = engine.createObject("Light", engine.createObject("Body", siren));
    auto* player = light->addComponent<AnimationPlayer>();
    player->setEnabled(false);
    siren->setActive(false);
    sirens.push_back(siren);
    lights.push_back(player);
    alert->CoiCuuHoa.push_back(siren);
  }

  // Checkpoints in seconds (just either side of each boundary, off the 0.01 s frame grid): whether each siren is still up at y 2, has landed at -1, and lights.
  enum Height { Up, Falling, Down };
  struct Check {
    double at;
    Height height[3];
    bool lit[3];
  };
  // Siren 0 falls from 0.6 to 0.8 s and shakes until 2.8 s. Its light then comes on as siren 1
  // starts falling, so each siren follows 2.2 s after the one before and the last lights at 7.2 s.
  const Check checks[] = {
      {0.01, {Up, Up, Up}, {false, false, false}},
      {0.585, {Up, Up, Up}, {false, false, false}},
      {0.70, {Falling, Up, Up}, {false, false, false}},
      {0.815, {Down, Up, Up}, {false, false, false}},
      {2.785, {Down, Up, Up}, {false, false, false}},
      {2.815, {Down, Falling, Up}, {true, false, false}},
      {3.015, {Down, Down, Up}, {true, false, false}},
      {4.985, {Down, Down, Up}, {true, false, false}},
      {5.015, {Down, Down, Falling}, {true, true, false}},
      {7.185, {Down, Down, Down}, {true, true, false}},
      {7.215, {Down, Down, Down}, {true, true, true}},
  };
  // Time runs on from check to check, so the rows must stay in rising order.
  for (const Check& c : checks) {
    while (engine.time.now < c.at - 1e-9) engine.step(0.01f);
    const std::string when = "at " + std::to_string(c.at) + " s, siren ";
    for (int k = 0; k < 3; ++k) {
      EXPECT_TRUE(sirens[k]->activeSelf()) << when << k;
      const float y = sirens[k]->position().y;
      switch (c.height[k]) {
        case Up: EXPECT_FLOAT_EQ(y, 2) << when << k; break;
        case Falling: EXPECT_TRUE(y < 2 && y > -1) << when << k << " y " << y; break;
        case Down: EXPECT_FLOAT_EQ(y, -1) << when << k; break;
      }
      EXPECT_EQ(sirens[k]->position().x, 2.0f * k) << "only the height moves";
      EXPECT_EQ(lights[k]->enabled(), c.lit[k]) << when << k;
    }
  }
  // A quaternion and its negative are the same rotation, so a w of 1 or -1 both mean no rotation
  // is left.
  for (SceneObject* s : sirens)
    EXPECT_NEAR(std::abs(s->localRotation().w), 1, 1e-6f) << "a shake ends at rest";
}

}  // namespace
}  // namespace fc
