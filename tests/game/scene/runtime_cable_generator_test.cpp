// RuntimeCableGenerator: the built link list over zig-zag pulleys, and what it refuses.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/scene/runtime_cable_generator.h"
#include "platform/cable/cable.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/rigid_body.h"

namespace fc {
namespace {

// Builds a scene through the engine's build list and inspects the link list that
// RuntimeCableGenerator writes into the Cable on the same object. load() creates the templates,
// lets the test's callback alter the generator or the cable while the scene is still being built,
// then flushes the load so the links can be read on return. The builder stores the Cable in a
// fixture member before it runs the callback, so callbacks may use that member too.
struct CableGeneratorTest : ::testing::Test {
  // Loads a scene with pulley and end templates and a generator object set up by `configure`.
  Cable* load(std::function<void(RuntimeCableGenerator&, Scene&)> configure) {
    // configure is captured by value, so the builder held by the engine does not refer to a
    // parameter of load().
    engine.setBuildList({{"level", [this, configure](Scene& s, std::string*) {
                            SceneObject* pulley = s.createTemplate("Pulley");
                            pulley->addComponent<CableBody>();
                            SceneObject* end = s.createTemplate("End");
                            end->addComponent<CableBody>();
                            // Mass 1 differs from the 2 expected on the first link, so the test
                            // can tell an overridden end from one that keeps its template's mass.
                            end->addComponent<Rigidbody>()->mass = 1;
                            SceneObject* o = s.createRoot("Hose");
                            cable = o->addComponent<Cable>();
                            auto* gen = o->addComponent<RuntimeCableGenerator>();
                            gen->pulleyTemplate = pulley;
                            gen->attachmentTemplate = end;
                            // Runs after both templates are assigned; a callback that resets one
                            // would otherwise have its change overwritten.
                            configure(*gen, s);
                            return true;
                          }}});
    engine.loadScene(0);
    // The cable pointer is set inside the builder, so the load has to finish before it is
    // returned.
    engine.flushSceneLoads();
    return cable;
  }
  static glm::vec3 at(const CableLink& link) { return link.body->object().position(); }

  Engine engine;
  Cable* cable = nullptr;
};

TEST_F(CableGeneratorTest, DefaultCableRunsFromTheOriginOverTwentyThreePulleys) {
  Cable* c = load([](RuntimeCableGenerator&, Scene&) {});
  // One attachment at each end plus 23 pulleys.
  ASSERT_EQ(c->links.size(), 25u);

  const CableLink& first = c->links[0];
  ASSERT_TRUE(first.body);
  EXPECT_EQ(first.type, CableLinkType::Attachment);
  EXPECT_EQ(at(first), glm::vec3(0));
  EXPECT_EQ(first.outAnchor, glm::vec3(0, 0.5f, 0));
  EXPECT_EQ(first.inAnchor, glm::vec3(0));
  EXPECT_FALSE(first.orientation);
  EXPECT_EQ(first.body->object().getComponent<Rigidbody>()->mass, 2.0f);

  // Odd links sit high with orientation false, even ones low with orientation true. For i = 1 the
  // position is (0.5, 3, 0), for i = 2 it is (1.5, 0, 0).
  for (size_t i = 1; i <= 23; ++i) {
    const CableLink& link = c->links[i];
    ASSERT_TRUE(link.body) << i;
    EXPECT_EQ(link.type, CableLinkType::Rolling) << i;
    EXPECT_EQ(link.orientation, i % 2 == 0) << i;
    EXPECT_EQ(at(link), glm::vec3(i - 0.5f, i % 2 == 1 ? 3 : 0, 0)) << i;
    EXPECT_EQ(link.inAnchor, glm::vec3(0)) << i;
    EXPECT_EQ(link.outAnchor, glm::vec3(0)) << i;
  }
  // Written-out positions check the zig-zag independently of the formula in the loop.
  EXPECT_EQ(at(c->links[1]), glm::vec3(0.5f, 3, 0));
  EXPECT_EQ(at(c->links[2]), glm::vec3(1.5f, 0, 0));
  EXPECT_EQ(at(c->links[23]), glm::vec3(22.5f, 3, 0));

  const CableLink& last = c->links[24];
  ASSERT_TRUE(last.body);
  EXPECT_EQ(last.type, CableLinkType::Attachment);
  // One unit further along x than the last pulley at 22.5, and hanging at y -10.
  EXPECT_EQ(at(last), glm::vec3(23.5f, -10, 0));
  // Mirrors the first link: there the offset is on the out side, here on the in side, so each end
  // has it facing the rest of the cable.
  EXPECT_EQ(last.inAnchor, glm::vec3(0, 0.5f, 0));
  EXPECT_EQ(last.outAnchor, glm::vec3(0));
  EXPECT_FALSE(last.orientation);
  EXPECT_EQ(last.body->object().getComponent<Rigidbody>()->mass, 1.0f) << "the far end keeps the template's mass";
  EXPECT_GT(c->length(), 0.0f);
}

// Each case starts from a valid setup and breaks one setting. The cable already holds three links
// of its own, so a refusal shows as an unchanged count.
TEST_F(CableGeneratorTest, RefusedSetupsKeepTheCablesOwnLinksWithOneWarning) {
  struct Case {
    const char* name;
    std::function<void(RuntimeCableGenerator&)> spoil;
    const char* warning;
  };
  const Case cases[] = {
      {"no pulley template", [](RuntimeCableGenerator& g) { g.pulleyTemplate.reset(); }, "must both be set"},
      {"no end template", [](RuntimeCableGenerator& g) { g.attachmentTemplate.reset(); }, "must both be set"},
      {"one link", [](RuntimeCableGenerator& g) { g.numPulleys = 1; }, "numPulleys must be at least 2"},
  };
  for (const Case& k : cases) {
    // Declared inside the loop so that each case counts its own warnings; two cases expect the
    // same text.
    LogCapture log;
    Cable* c = load([&](RuntimeCableGenerator& g, Scene&) {
      g.numPulleys = 25;
      cable->links.resize(3);
      // Comes after numPulleys is set to 25, so the "one link" case can replace it with 1.
      k.spoil(g);
    });
    EXPECT_EQ(c->links.size(), 3u) << k.name;
    EXPECT_EQ(log.count(k.warning), 1) << k.name;
  }
}

}  // namespace
}  // namespace fc
