// Copies of templates and live objects, and objects kept across scene loads.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/type_registry.h"

namespace fc {
namespace {

// Probe component with one field for each kind of reference a copy has to handle: object,
// component and list. The -1 in createdWithValue means onCreate has not run; afterwards it holds
// what value was at that moment.
class Link : public Component {
 public:
  int value = 0;
  ObjectRef target;
  Handle<Link> peer;
  std::vector<ObjectRef> list;
  int runtimeOnly = 0;  // not a declared field: not copied
  int createdWithValue = -1;
  void onCreate() override { createdWithValue = value; }
};

// Copying goes by these declarations, so a new member of Link stays at its default in copies until
// it is added here.
FC_REGISTER_COMPONENT(Link) {
  type.field("value", &Link::value).field("target", &Link::target).field("peer", &Link::peer).field("list", &Link::list);
}

struct InstantiateTest : ::testing::Test {
  Engine engine;
};

TEST_F(InstantiateTest, CopyRemapsReferencesInsideTheTreeAndKeepsOutsideOnes) {
  Scene* scene = nullptr;
  engine.setBuildList({{"s", [&](Scene& s, std::string*) {
                          // Kept for the checks below; it is set only once the queued load has run
                          // the builder.
                          scene = &s;
                          s.createRoot("Outside");
                          SceneObject* tpl = s.createTemplate("Crew");
                          SceneObject* body = tpl->createChild("Body");
                          auto* root = tpl->addComponent<Link>();
                          auto* inner = body->addComponent<Link>();
                          root->value = 7;
                          root->target = ObjectRef(body);
                          root->peer = Handle<Link>(inner);
                          // One reference into the template and one out of it, so a single list
                          // must be both remapped and preserved.
                          root->list = {ObjectRef(body), ObjectRef(s.find("/Outside"))};
                          root->runtimeOnly = 99;
                          inner->target = ObjectRef(s.find("/Outside"));
                          return true;
                        }}});
  engine.loadScene(0);
  // Runs the queued load now, without a frame step, so that scene is set before it is used.
  engine.flushSceneLoads();
  SceneObject* tpl = scene->findTemplate("Crew");
  SceneObject* parent = engine.createObject("Parent");
  SceneObject* copy = engine.instantiate(*tpl, parent);

  auto* link = copy->getComponent<Link>();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(copy->parent(), parent);
  EXPECT_EQ(link->value, 7);
  EXPECT_EQ(link->createdWithValue, 7) << "fields are copied before the creation step";
  EXPECT_EQ(link->runtimeOnly, 0);
  // The reference now leads to the copy's own child, not to the template's Body it was set to.
  EXPECT_EQ(link->target.get(), copy->child(0));
  EXPECT_EQ(link->peer.get(), copy->child(0)->getComponent<Link>());
  EXPECT_EQ(link->list[0].get(), copy->child(0));
  EXPECT_EQ(link->list[1].get(), scene->find("/Outside"));
  EXPECT_EQ(copy->child(0)->getComponent<Link>()->target.get(), scene->find("/Outside"));
  // The template's value is 7, so had its onCreate run, this would be 7 instead of -1.
  EXPECT_FALSE(tpl->getComponent<Link>()->createdWithValue >= 0) << "templates never run";
}

TEST_F(InstantiateTest, CopyAtAPositionAndCopyOfALiveObject) {
  SceneObject* live = engine.createObject("Live");
  // The object is live, so onCreate has already run with value 0 when 3 is assigned; the copy must
  // take the current 3.
  live->addComponent<Link>()->value = 3;
  live->setLocalScale({2, 2, 2});
  // glm::quat takes w first, so this is the identity rotation. Only position and rotation are
  // given; the scale must come from the original.
  SceneObject* copy = engine.instantiate(*live, glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(copy->position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(copy->localScale(), glm::vec3(2, 2, 2));
  EXPECT_EQ(copy->getComponent<Link>()->value, 3);
  EXPECT_NE(copy, live);
}

TEST_F(InstantiateTest, KeptObjectsSurviveAReplacingLoad) {
  // Both scenes build a root named Level, so looking up the path after the load would find the new
  // one. Only a handle to the old object can show that it is gone.
  auto build = [](Scene& s, std::string*) {
    s.createRoot("Level");
    return true;
  };
  engine.setBuildList({{"one", build}, {"two", build}});
  engine.loadScene(0);
  engine.flushSceneLoads();
  SceneObject* service = engine.createObject("Service");
  SceneObject* level = engine.findObject("/Level");
  engine.keepAcrossLoads(service);
  // Handles rather than raw pointers, because the load destroys the old level and a handle then
  // reads empty.
  Handle<SceneObject> hs(service), hl(level);
  engine.loadScene("two");
  engine.step(1 / 60.f);
  EXPECT_TRUE(hs);
  EXPECT_FALSE(hl);
  EXPECT_EQ(engine.activeScene()->name(), "two");
  EXPECT_NE(engine.findObject("/Service"), nullptr);
}

TEST_F(InstantiateTest, BackgroundLoadHappensOnALaterFrameAndAFailedBuildKeepsTheOldScene) {
  engine.setBuildList({{"a", [](Scene& s, std::string*) {
                          s.createRoot("A");
                          return true;
                        }},
                       {"bad", [](Scene&, std::string* e) {
                          *e = "bad.json:1:1: broken";
                          return false;
                        }}});
  // The last argument asks for a background load: the first step leaves no active scene and the
  // second brings it in. The later load of "bad" omits it and is settled within one step.
  engine.loadScene(0, LoadMode::Replace, true);
  engine.step(1 / 60.f);
  EXPECT_EQ(engine.activeScene(), nullptr);
  engine.step(1 / 60.f);
  ASSERT_NE(engine.activeScene(), nullptr);
  engine.loadScene("bad");
  engine.step(1 / 60.f);
  EXPECT_TRUE(engine.sceneLoadFailed());
  // The builder returned false, so the replacement was dropped and "a" stayed active.
  EXPECT_EQ(engine.activeScene()->name(), "a");
}

}  // namespace
}  // namespace fc
