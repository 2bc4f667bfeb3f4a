/*
 * Checks how pooled copies are made, found by tag, handed out and added to when none is free. The
 * fixture loads a tiny level with one manager and some templates; a test then sets the pool
 * entries, calls StartPooling() and asks for copies. Handing a copy out does not mark it as taken:
 * it counts as free until the test activates it, and again once it is deactivated. Most checks
 * need no frames, as the manager is called directly.
 */
#include "game/crew/pool_object_manager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/scene/scene_loader.h"

namespace fc {
namespace {

// A level with a pool manager, a parent for the copies and a few templates.
class PoolTest : public ::testing::Test {
 protected:
  // "MoneyA" and "MoneyB" share a tag so one entry can mix templates, while "Odd" carries a tag
  // that no entry asks for.
  void SetUp() override {
    log::setEcho(false);
    engine.setBuildList({{"level", [](Scene& s, std::string*) {
                            s.createRoot("Pools")->addComponent<PoolObjectManager>();
                            s.createRoot("Copies");
                            s.createTemplate("MoneyA")->setTag("money");
                            s.createTemplate("MoneyB")->setTag("money");
                            s.createTemplate("Odd")->setTag("other");
                            s.createTemplate("Spark")->setTag("spark");
                            return true;
                          }}});
    engine.loadScene(0);
    // Runs the requested load at once, so the manager and the parent object can be looked up on
    // the next lines.
    engine.flushSceneLoads();
    pools = PoolObjectManager::Instance();
    copies = engine.findObject("/Copies");
  }

  // Looks in the active scene, so it works only after SetUp() has loaded the level.
  ObjectRef tpl(const char* name) { return ObjectRef(engine.activeScene()->findTemplate(name)); }
  // An empty template list stands for "MoneyA" alone. The count applies to each template, so two
  // templates with a count of 2 make four copies.
  PoolObjectItem money(int count, bool extend, std::vector<ObjectRef> templates = {}) {
    if (templates.empty()) templates = {tpl("MoneyA")};
    return PoolObjectItem{"money", std::move(templates), ObjectRef(copies), count, extend};
  }
  // Borrows like a payout does: takes the next copy and activates it.
  SceneObject* borrow(const std::string& tag = "money") {
    SceneObject* o = pools->GetNextObjectPooling(tag);
    if (o) o->setActive(true);
    return o;
  }
  SceneObject* at(size_t i) const { return pools->listPoolObject.at(i).get(); }

  Engine engine;
  PoolObjectManager* pools = nullptr;
  SceneObject* copies = nullptr;
};

TEST_F(PoolTest, LowestFreeCopyFirstAndOneMoreWhenExtendable) {
  pools->listPoolItem = {money(5, true)};
  pools->StartPooling();
  ASSERT_EQ(pools->listPoolObject.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_FALSE(at(i)->activeSelf());
    EXPECT_EQ(at(i)->parent(), copies);
    EXPECT_EQ(at(i)->tag(), "money");
  }
  // Each borrow activates its copy, which pushes the next lookup one place further: 0, 1, 2, 3, 4.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(borrow(), at(i));

  // All five are out, so this lookup has to add a copy. It skips borrow() so the copy can be seen
  // before anyone activates it.
  SceneObject* sixth = pools->GetNextObjectPooling("money");
  ASSERT_EQ(pools->listPoolObject.size(), 6u);
  EXPECT_EQ(sixth, at(5));
  EXPECT_FALSE(sixth->activeSelf());  // handed out inactive: the borrower activates it
  EXPECT_EQ(sixth->parent(), copies);
  sixth->setActive(true);

  // Copy 3 is returned before copy 1, yet 1 is lent first: the place in the list decides, not the
  // order of return.
  at(3)->setActive(false);
  at(1)->setActive(false);
  EXPECT_EQ(borrow(), at(1));
  EXPECT_EQ(borrow(), at(3));
  // Both returned copies are out again, so this request makes the seventh.
  borrow();
  EXPECT_EQ(pools->listPoolObject.size(), 7u);
}

TEST_F(PoolTest, WithoutGrowthAnExhaustedOrUnknownTagGivesNone) {
  // The second entry may grow and its template is tagged "money", but the entry's own tag becomes
  // "Money". If case were ignored, the exhausted "money" lookup would grow through it instead of
  // giving null.
  pools->listPoolItem = {money(5, false), PoolObjectItem{"money", {tpl("MoneyB")}, ObjectRef(copies), 0, true}};
  pools->listPoolItem[1].tagOfObject = "Money";  // tags compare case-sensitively
  pools->StartPooling();
  for (int i = 0; i < 5; ++i) ASSERT_NE(borrow(), nullptr);
  EXPECT_EQ(pools->GetNextObjectPooling("money"), nullptr);
  EXPECT_EQ(pools->GetNextObjectPooling("ghost"), nullptr);
  EXPECT_EQ(pools->listPoolObject.size(), 5u);
}

TEST_F(PoolTest, ACopyUnderAnInactiveParentCountsAsFree) {
  pools->listPoolItem = {money(1, false)};
  pools->StartPooling();
  SceneObject* lent = borrow();
  ASSERT_NE(lent, nullptr);
  // The copy's own flag stays on, but it is no longer active in the hierarchy, and that is what
  // the lookup goes by. As this pool cannot grow, a result can only be the lent copy.
  copies->setActive(false);
  EXPECT_TRUE(lent->activeSelf());
  EXPECT_EQ(pools->GetNextObjectPooling("money"), lent);
}

TEST_F(PoolTest, ACopyIsFoundOnlyByItsSceneTag) {
  // The entry is called "money" but its template is tagged "other". The entry's name lets the pool
  // grow, while the search goes by the scene tag, so two lookups take the list from 2 to 4 with
  // the first two copies still free.
  pools->listPoolItem = {PoolObjectItem{"money", {tpl("Odd")}, ObjectRef(copies), 2, true}};
  pools->StartPooling();
  ASSERT_EQ(pools->listPoolObject.size(), 2u);
  // The pooled copies are never found; every lookup grows the pool instead.
  SceneObject* first = pools->GetNextObjectPooling("money");
  SceneObject* second = pools->GetNextObjectPooling("money");
  EXPECT_EQ(pools->listPoolObject.size(), 4u);
  EXPECT_EQ(first, at(2));
  EXPECT_EQ(second, at(3));
}

TEST_F(PoolTest, StartPoolingTwiceAppendsASecondShuffledSet) {
  // Two copies of each of two templates make 4 per call, so 8 after two calls; the 3 effects
  // become 6.
  pools->listPoolItem = {money(2, false, {tpl("MoneyA"), tpl("MoneyB")})};
  pools->listEffectItem = {PoolEffectItem{"spark", tpl("Spark"), ObjectRef(copies), 3, false}};
  pools->StartPooling();
  // Saved to show that the second call shuffles only its own copies: the first four must keep
  // their places.
  std::vector<ObjectRef> firstSet = pools->listPoolObject;
  std::vector<ObjectRef> firstEffects = pools->listPoolEffect;
  pools->StartPooling();

  ASSERT_EQ(pools->listPoolObject.size(), 8u);
  ASSERT_EQ(pools->listPoolEffect.size(), 6u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(pools->listPoolObject[i], firstSet[i]);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(pools->listPoolEffect[i], firstEffects[i]);
  // The order within a set is random, so copies are counted by name, which they share with their
  // template.
  std::map<std::string, int> byTemplate;
  for (const ObjectRef& o : pools->listPoolObject) ++byTemplate[o->name()];
  EXPECT_EQ(byTemplate["MoneyA"], 4);
  EXPECT_EQ(byTemplate["MoneyB"], 4);

  // Effects: creation order, lowest free first, no growth.
  for (size_t i = 0; i < 6; ++i) {
    SceneObject* e = pools->GetNextEffectPooling("spark");
    ASSERT_EQ(e, pools->listPoolEffect[i].get());
    e->setActive(true);
  }
  EXPECT_EQ(pools->GetNextEffectPooling("spark"), nullptr);
}

TEST_F(PoolTest, AnExtendableEffectPoolGrowsFromItsTemplate) {
  pools->listEffectItem = {PoolEffectItem{"spark", tpl("Spark"), ObjectRef(copies), 1, true}};
  pools->StartPooling();
  // Lends the only copy, so the next request has to grow the pool.
  pools->GetNextEffectPooling("spark")->setActive(true);
  SceneObject* grown = pools->GetNextEffectPooling("spark");
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown, pools->listPoolEffect.at(1).get());
  EXPECT_EQ(grown->tag(), "spark");
  EXPECT_FALSE(grown->activeSelf());
}

TEST_F(PoolTest, AnUnsetTemplateIsSkippedWithAWarning) {
  LogCapture log;
  // The unset template is tried once for each of its two copies, which gives two warnings;
  // "MoneyA" still gets both of its own.
  pools->listPoolItem = {money(2, true, {ObjectRef(), tpl("MoneyA")})};
  pools->StartPooling();
  EXPECT_EQ(pools->listPoolObject.size(), 2u);
  EXPECT_EQ(log.count("template is not set"), 2);
}

TEST(PoolSceneFileTest, ASceneFileConfiguresThePools) {
  log::setEcho(false);
  const std::string path = ::testing::TempDir() + "pool_scene_test.json";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the scene is loaded from it. In the JSON, "@" names a template and "/" starts an
  // object's path.
  std::ofstream(path) << R"({
    "templates": [ {"name": "Money", "tag": "money"}, {"name": "Spark", "tag": "spark"} ],
    "objects": [
      {"name": "Copies"},
      {"name": "Pools", "components": [ {"type": "PoolObjectManager",
        "listPoolItem": [ {"tagOfObject": "money", "mainObjectPreb": ["@Money"], "parent": "/Copies",
                           "count": 3, "isExtend": true} ],
        "listEffectItem": [ {"tagOfEffect": "spark", "mainEffectPreb": "@Spark", "parent": "/Copies",
                             "count": 2, "isExtend": false} ] } ]}
    ] })";
  Engine engine;
  engine.setBuildList({{"level", [&](Scene& s, std::string* e) { return loadSceneFile(s, path, e); }}});
  engine.loadScene(0);
  engine.flushSceneLoads();
  ASSERT_FALSE(engine.sceneLoadFailed()) << engine.sceneLoadError();
  PoolObjectManager* pools = PoolObjectManager::Instance();
  ASSERT_NE(pools, nullptr);
  // Loading the scene only sets up the entries; the copies are made by this call.
  pools->StartPooling();
  EXPECT_EQ(pools->listPoolObject.size(), 3u);
  EXPECT_EQ(pools->listPoolEffect.size(), 2u);
  // Both pools use the same parent, so it holds 3 + 2 = 5 copies.
  EXPECT_EQ(engine.findObject("/Copies")->childCount(), 5);
  EXPECT_NE(pools->GetNextObjectPooling("money"), nullptr);
  std::remove(path.c_str());
}

TEST_F(PoolTest, ASecondManagerRemovesOnlyItself) {
  // The second manager goes on an object of its own, so the test can tell losing the component
  // from losing the whole object.
  SceneObject* other = engine.createObject("Other");
  auto* second = other->addComponent<PoolObjectManager>();
  ASSERT_NE(second, pools);
  // One frame gives the newcomer the chance to remove itself; the first manager must remain the
  // instance.
  engine.step(1 / 60.f);
  EXPECT_EQ(PoolObjectManager::Instance(), pools);
  EXPECT_EQ(other->getComponent<PoolObjectManager>(), nullptr);
  EXPECT_NE(engine.findObject("/Other"), nullptr);
}

}  // namespace
}  // namespace fc
