// The rescue pieces of content/templates/rescue.json, copied into a scene and run: the
// mother from her push to the end of her treatment, and the water-cannon finale.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include <glm/geometric.hpp>

#include "game/scene/cannon_script.h"
#include "game/scene/mom_controller.h"
#include "platform/core/type_registry.h"
#include "platform/scene/scene_loader.h"
#include "ui/audio_manager.h"
#include "tests/game/scene/rescue_fixture.h"

namespace fc::rescuetest {
namespace {

// Runs copies of the rescue templates inside the fixture's small scene. Each test loads the
// templates first, then starts its log capture, places copies, starts one script by a direct call
// and steps the engine to set moments of game time. The checks read the state the scripts leave
// behind: active flags, positions, animation states, popups and the level's money. Times are
// measured from a stored start, so frame rounding does not add up from one check to the next.
class RescueContentTest : public RescueFixture {
 protected:
  // The assertion leaves only the lambda, so a failed load does not end the test here. It is the
  // null checks after the copies that stop it.
  void loadContent() {
    load([](Scene& s) {
      std::string error;
      ASSERT_TRUE(loadSceneFile(s, FIRECREW_CONTENT_DIR "/templates/rescue.json", &error)) << error;
    });
  }
  // Gives null, with a failure recorded, when the template is missing, so callers assert on the
  // result before using it. The copy is unrotated: the quaternion takes w first.
  SceneObject* copy(const char* name, glm::vec3 at, SceneObject* parent = nullptr) {
    const SceneObject* original = engine.activeScene()->findTemplate(name);
    EXPECT_NE(original, nullptr) << name;
    return original ? engine.instantiate(*original, at, glm::quat(1, 0, 0, 0), parent) : nullptr;
  }
  // Looks at warnings only, and only at lines logged since the capture was made. Lines of another
  // level pass.
  void expectNoWarnings(const LogCapture& log) {
    for (const LogLine& line : log.lines()) EXPECT_NE(line.level, LogLevel::Warning) << line.text;
  }
};

TEST_F(RescueContentTest, TheMotherFallsOnTheCushionWalksToHerStretcherAndIsTreatedAndDischarged) {
  loadContent();
  LogCapture log;
  SceneObject* cushion = copy("Cushion", {-1.1f, -0.7f, 68});
  SceneObject* cang = copy("Stretcher", {-6.2f, -0.7f, 54.6f});
  SceneObject* mom = copy("Mom", {-1.1f, 3.6f, 70.7f});
  ASSERT_TRUE(cushion && cang && mom);
  cushion->setActive(true);
  MomController* controller = mom->getComponent<MomController>();
  controller->cangthuong = cang;
  // Medic and lying patient are taken by child order, the walker by name, so reordering the
  // template's children breaks this test.
  SceneObject *medic = cang->child(0), *lying = cang->child(1), *walker = cang->find("Walker");
  ASSERT_NE(walker, nullptr);

  controller->BiDayNga();
  const double pushed = engine.time.now;
  stepUntil(pushed, 1.05);
  EXPECT_FLOAT_EQ(level->moneyTotal, 400) << "she lands on the cushion";
  EXPECT_TRUE(cang->activeSelf());

  while (mom->activeSelf() && engine.time.now < pushed + 15) engine.step(kFrame);
  ASSERT_FALSE(mom->activeSelf()) << "she never reached the stretcher";
  EXPECT_NEAR(cang->position().z, 54.6f + 4, 1e-4f);
  EXPECT_TRUE(lying->activeSelf());
  EXPECT_EQ(stateOf(medic), "Cuuthuong");

  // The treatment is timed from the frame in which the mother went inactive, not from the push,
  // because her walk has no fixed length.
  const double treated = engine.time.now;
  stepUntil(treated, 4.05);  // the first-aid clip's end
  EXPECT_FALSE(lying->activeSelf());
  EXPECT_TRUE(walker->activeSelf());
  ASSERT_EQ(popupsOut().size(), 1u);
  EXPECT_EQ(popupText(popupsOut()[0]), "100");
  stepUntil(treated, 6.1);
  EXPECT_FALSE(walker->activeSelf());
  EXPECT_LT(glm::distance(walker->position(), medic->position()), 1e-4f);
  EXPECT_EQ(stateOf(truck), "spawn");
  // Still the 400 from the landing: the popup reading 100 has not changed this total.
  EXPECT_FLOAT_EQ(level->moneyTotal, 400);
  expectNoWarnings(log);
}

TEST_F(RescueContentTest, TheWaterCannonPutsOutTwoFireGroupsAndOffersTheNextLevel) {
  loadContent();
  LogCapture log;
  SceneObject* cannon = copy("WaterCannon", {-4.5f, -0.7f, 57.5f});
  SceneObject* fire0 = copy("FireGroup", {-4.5f, 1.5f, 70.5f});
  SceneObject* fire1 = copy("FireGroup", {1.5f, 5.5f, 70.5f});
  SceneObject* bar = copy("FireProgress", {0, 0, 0}, engine.findObject("/HUD"));
  ASSERT_TRUE(cannon && fire0 && fire1 && bar);
  CannonScript* script = cannon->getComponent<CannonScript>();
  // The order matters: the firefighter is expected to end at x 1.5, which is the second group's
  // place.
  script->domlua = {fire0, fire1};
  script->process = bar;
  level->t1itemcout = 2;
  level->t2itemcout = 4;
  level->itemrobbed = 2;

  // The order of this list fixes the indices used below: 0 water, 1 fireout, 2 clear. A clip of
  // another asset type would be stored as null by the cast.
  auto sounds = std::make_unique<AudioManager>();
  for (auto [name, clip] : {std::pair{"water", "water"}, {"fireout", "fireout"}, {"clear", "fanfare"}})
    sounds->sounds.push_back({name, std::dynamic_pointer_cast<AudioClip>(TypeRegistry::instance().provideAsset(clip)),
                              0.75f, 1.0f, std::string(name) == "water"});
  // The object takes ownership of the component, so the list is reached through the returned
  // pointer from here on.
  AudioManager* audio = static_cast<AudioManager*>(engine.createObject("Audio")->addComponent(std::move(sounds)));
  auto sounding = [&](int i) { return audio->sounds[static_cast<size_t>(i)].source->isPlaying(); };

  cannon->setActive(true);
  script->LuaTat(0);
  const double started = engine.time.now;
  stepUntil(started, 1.1);
  SceneObject* firefighter = script->linhcuuhoa.get();
  EXPECT_TRUE(script->effect->activeSelf());
  EXPECT_TRUE(sounding(0)) << "the water sounds while the jet is on";
  EXPECT_NEAR(firefighter->position().z, 62.5f, 1e-4f);
  stepUntil(started, 2.9);
  EXPECT_NEAR(bar->child(0)->getComponent<Image>()->fillAmount(), 0.6f, 1e-5f);
  stepUntil(started, 7.6);
  EXPECT_FALSE(fire0->activeSelf());
  EXPECT_FALSE(fire1->activeSelf());
  EXPECT_NEAR(firefighter->position().x, 1.5f, 1e-4f);
  EXPECT_EQ(stateOf(firefighter), "idle");
  EXPECT_TRUE(hud->popupNextScene->activeSelf());
  EXPECT_FALSE(script->effect->activeSelf());
  EXPECT_FALSE(sounding(0)) << "and stops with it";
  EXPECT_TRUE(audio->sounds[1].source->voice()) << "a fire group put out hisses";
  EXPECT_TRUE(audio->sounds[2].source->voice()) << "the cleared level's fanfare";
  expectNoWarnings(log);
}

}  // namespace
}  // namespace fc::rescuetest
