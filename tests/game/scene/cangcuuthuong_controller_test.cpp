// The end of a treatment: the display-only "100", the lying patient swapped for a standing
// one that walks away for 2 s and is put back, and the truck's "spawn".
#include "game/scene/cangcuuthuong_controller.h"

#include "game/crew/money_popup.h"
#include "platform/anim/animation_clip.h"
#include "tests/game/scene/rescue_fixture.h"

namespace fc::rescuetest {
namespace {

// Checks the end of a treatment on a stretcher with a medic, a lying patient and a hidden walker.
// loadStretcher builds these and links them to the controller, so it has to run before the
// pointers are used. One test then calls CongTien directly and follows popup, walker and truck on
// the game clock; the other lets an animation event raise it.
class StretcherTest : public RescueFixture {
 protected:
  void loadStretcher() {
    load([&](Scene& s) {
      cang = stretcher(s, "CangMom", {-6.2f, -0.7f, 58.6f}, true);
      medic = cang->child(0);
      medic->setLocalPosition({-0.95f, 0, 0});
      lying = cang->child(1);
      lying->setActive(true);
      walker = cang->createChild("Walker");
      walker->setActive(false);
      walker->createChild("Figure")->addComponent<AnimationPlayer>()->defaultState = "idle";
      controller = medic->addComponent<CangcuuthuongController>();
      controller->benhnhan = walker;
      controller->benhnhan2 = lying;
    });
    // A total other than zero tells an untouched balance from one that was reset.
    level->moneyTotal = 1234;
  }

  SceneObject *cang = nullptr, *medic = nullptr, *lying = nullptr, *walker = nullptr;
  CangcuuthuongController* controller = nullptr;
};

TEST_F(StretcherTest, CongTienShowsADisplayOnlyHundredAndSendsThePatientAwayForTwoSeconds) {
  loadStretcher();
  player(medic)->play("Cuuthuong");
  const glm::vec3 screen = Camera::main()->worldToScreenPoint(medic->position());
  controller->CongTien();
  const double ended = engine.time.now;

  EXPECT_FLOAT_EQ(level->moneyTotal, 1234);
  EXPECT_EQ(balance->text(), "0");
  ASSERT_EQ(popupsOut().size(), 1u);
  SceneObject* popup = popupsOut()[0];
  EXPECT_EQ(popupText(popup), "100");
  EXPECT_EQ(popup->position(), screen);
  EXPECT_FALSE(lying->activeSelf()) << "hidden at once, not at the end of the walk";
  EXPECT_TRUE(walker->activeSelf());
  EXPECT_EQ(stateOf(medic), "idle");
  EXPECT_EQ(stateOf(walker->child(0)), "om dau ra ngoai");

  stepUntil(ended, kPopupRiseSeconds + kFrame);
  EXPECT_NEAR(popup->position().y, screen.y + kPopupRisePixels, 1e-3f);
  stepUntil(ended, 1.0 + kFrame);
  EXPECT_FALSE(popup->activeSelf()) << "back in the pool after 1 s";

  stepUntil(ended, 1.9);
  EXPECT_TRUE(walker->activeSelf());
  EXPECT_LT(walker->position().z, medic->position().z - 3.5f);
  EXPECT_EQ(stateOf(truck), "idle");
  stepUntil(ended, 2.05);
  EXPECT_FALSE(walker->activeSelf());
  EXPECT_EQ(walker->position(), medic->position());
  EXPECT_EQ(stateOf(truck), "spawn");
  stepSeconds(0.5);
  // State time counts from the last play, so about 2.55 s after the call it should be about 0.55
  // s; a second play would have set it back.
  EXPECT_NEAR(player(truck)->stateTime(), engine.time.now - (ended + 2), 2 * kFrame) << "\"spawn\" played once, at 2 s";
  EXPECT_FLOAT_EQ(level->moneyTotal, 1234);
}

TEST_F(StretcherTest, TheEndOfTheFirstAidClipRaisesCongTienOncePerTreatment) {
  loadStretcher();
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "Cuuthuong";
  clip->length = 3;
  // The event sits at 3 s, exactly the clip's length, so it has to fire even though no clip time
  // follows it.
  clip->events = {{3, "CongTien", ""}};
  player(medic)->clips = {clip};
  player(medic)->states = {"idle"};
  for (int treatment = 0; treatment < 2; ++treatment) {
    SCOPED_TRACE(treatment);
    // The previous treatment hid the lying patient, so the second pass must show it again.
    lying->setActive(true);
    player(medic)->play("Cuuthuong");
    const double started = engine.time.now;
    stepUntil(started, 2.9);
    EXPECT_TRUE(lying->activeSelf());
    EXPECT_TRUE(popupsOut().empty());
    stepUntil(started, 3.05);
    EXPECT_FALSE(lying->activeSelf());
    EXPECT_EQ(popupsOut().size(), 1u);
    // The popup lasts 1 s and the walk 2 s from the event at 3 s, so both are over by 5 s.
    stepUntil(started, 6);
    EXPECT_FALSE(walker->activeSelf());
    EXPECT_TRUE(popupsOut().empty()) << "no second end of treatment";
  }
}

}  // namespace
}  // namespace fc::rescuetest
