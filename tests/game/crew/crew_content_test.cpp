// The crew templates of content/templates/crew.json have the layout the crew code expects.
#include <gtest/gtest.h>

#include <string>

#include "framework/self_destroy.h"
#include "game/crew/worker2_controller.h"
#include "game/crew/worker_controller.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/colliders.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace fc {
namespace {

class CrewContentTest : public ::testing::Test {
 protected:
  // The file is loaded straight into a Scene of the fixture, not through the engine's build list.
  // A failed load is fatal here, so no test body runs on a half-filled scene.
  void SetUp() override {
    log::setEcho(false);
    std::string error;
    ASSERT_TRUE(loadSceneFile(scene, std::string(FIRECREW_CONTENT_DIR) + "/templates/crew.json", &error)) << error;
  }
  // A missing template only records a failure and returns null, so callers assert on the result
  // before they use it.
  SceneObject* tpl(const char* name) {
    SceneObject* t = scene.findTemplate(name);
    EXPECT_NE(t, nullptr) << "template " << name;
    return t;
  }
  // Follows child 0 down `depth` times and returns the Image found there. It gives null when the
  // root is null, the chain is too short or the last object has no Image.
  static Image* imageBelow(SceneObject* root, int depth) {
    for (int i = 0; root && i < depth; ++i) root = root->childOrNull(0);
    return root ? root->getComponent<Image>() : nullptr;
  }
  // The fatal check leaves only this helper, so a missing part does not keep the caller from
  // checking the next one. The part's own active flag is tested, not the one it inherits.
  static void expectHiddenUnder(const ObjectRef& part, const SceneObject* ancestor, const char* what) {
    ASSERT_TRUE(part) << what;
    EXPECT_FALSE(part->activeSelf()) << what;
    EXPECT_TRUE(part->isChildOf(ancestor)) << what;
  }

  Engine engine;
  Scene scene{"content", -1};
};

TEST_F(CrewContentTest, RegularCrewKeepsChildOneFreeAndItsPartsUnderTheBody) {
  SceneObject* w = tpl("Worker");
  ASSERT_TRUE(w);
  WorkerController* c = w->getComponent<WorkerController>();
  ASSERT_TRUE(c);
  // The body must be the only child: whatever is attached first then lands at index 1.
  ASSERT_EQ(w->childCount(), 1);
  SceneObject* body = w->child(0);
  EXPECT_TRUE(w->getComponent<NavAgent>());
  EXPECT_EQ(c->animator.get(), w->getComponent<AnimationPlayer>());
  ASSERT_TRUE(w->getComponent<CapsuleCollider>());
  EXPECT_TRUE(w->getComponent<CapsuleCollider>()->isTrigger);
  // The first element spells out std::pair so that the list's element type can be deduced; the
  // braced ones after it convert to that type.
  for (const auto& [part, what] : {std::pair{c->binhcuuhoa, "binhcuuhoa"}, {c->process, "process"},
                                   {c->chaynhanh1, "chaynhanh1"}, {c->chaynhanh2, "chaynhanh2"}})
    expectHiddenUnder(part, body, what);
  EXPECT_TRUE(imageBelow(c->process.get(), 3));
  ASSERT_TRUE(c->effectdaplua);
  // The effect has to be a template to make copies from, not an object living in the crew member.
  EXPECT_TRUE(c->effectdaplua->isTemplate());
  EXPECT_TRUE(c->effectdaplua->getComponent<SelfDestroy>());
}

TEST_F(CrewContentTest, SecondTemplateCarriesBothRolesWithTheHelperRoleOff) {
  SceneObject* w = tpl("Worker2");
  ASSERT_TRUE(w);
  Worker2Controller* fire = w->getComponent<Worker2Controller>();
  WorkerController* helper = w->getComponent<WorkerController>();
  ASSERT_TRUE(fire && helper);
  EXPECT_TRUE(fire->enabled());
  // Both roles sit on one object, so exactly one of them may start enabled.
  EXPECT_FALSE(helper->enabled());
  ASSERT_TRUE(w->getComponent<CapsuleCollider>());
  EXPECT_FALSE(w->getComponent<CapsuleCollider>()->enabled());  // only for the final walk
  ASSERT_EQ(w->childCount(), 3);
  EXPECT_FALSE(w->child(1)->activeSelf());  // extinguisher
  EXPECT_FALSE(w->child(2)->activeSelf());  // spray
  // The two progress bars differ in depth: the Image is one level below the extinguisher role's
  // bar and three below the helper's.
  EXPECT_TRUE(imageBelow(fire->process.get(), 1));
  EXPECT_TRUE(imageBelow(helper->process.get(), 3));
  EXPECT_EQ(helper->binhcuuhoa.get(), w->child(1));  // moves under the body on hand-over
  EXPECT_TRUE(fire->effectdaplua && helper->effectdaplua);
}

TEST_F(CrewContentTest, MoneyPopupHasTheTagTheCoinAndTheLabel) {
  SceneObject* p = tpl("MoneyPopup");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->tag(), "money");
  // More children are allowed, but the coin must stay at index 0 and the label at index 1, since
  // they are reached by index.
  ASSERT_GE(p->childCount(), 2);
  EXPECT_TRUE(p->child(0)->getComponent<Image>());
  EXPECT_TRUE(p->child(1)->getComponent<Text>());
}

}  // namespace
}  // namespace fc
