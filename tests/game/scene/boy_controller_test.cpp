// A child laid on its stretcher by the delivering crew member.
#include "game/scene/boy_controller.h"

#include "tests/game/scene/rescue_fixture.h"

namespace fc::rescuetest {
namespace {

using BoyTest = RescueFixture;

// Loads the scene once with a free stretcher and once with an occupied one, then calls CuuThuong2
// directly and checks the medic, the lying patient and the child itself.
TEST_F(BoyTest, CuuThuong2StartsTheFirstAidAgainAndLeavesThePatientShown) {
  for (bool occupied : {false, true}) {
    SCOPED_TRACE(occupied ? "stretcher already shows a patient" : "free stretcher");
    SceneObject *child = nullptr, *cang = nullptr;
    load([&](Scene& s) {
      cang = stretcher(s, "CangBoy", {1.6f, -0.7f, 58.6f}, true);
      child = s.createRoot("Boy");
      child->addComponent<BoyController>()->cangthuong = cang;
    });
    SceneObject* medic = cang->child(0);
    if (occupied) {
      cang->child(1)->setActive(true);
      player(medic)->play("Cuuthuong");
      stepSeconds(1);
    }
    child->getComponent<BoyController>()->CuuThuong2();
    EXPECT_EQ(stateOf(medic), "Cuuthuong");
    // In the occupied pass the medic has already been playing this clip for a second, so a state
    // time of zero proves a restart, not a clip left running.
    EXPECT_EQ(player(medic)->stateTime(), 0.0f);
    EXPECT_TRUE(cang->child(1)->activeSelf());
    EXPECT_TRUE(child->activeSelf()) << "the crew member hides the child, not CuuThuong2";
  }
}

}  // namespace
}  // namespace fc::rescuetest
