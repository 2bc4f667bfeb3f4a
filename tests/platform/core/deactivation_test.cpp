// Deactivation hooks that deactivate other objects: every component is disabled exactly once.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/core/engine.h"

namespace fc {
namespace {

std::map<std::string, int>* g_disables = nullptr;

class DisableCounter : public Component {
 public:
  std::string label;
  ObjectRef alsoDeactivate;  // deactivated from inside this component's onDisable
  void onDisable() override {
    ++(*g_disables)[label];
    if (SceneObject* o = alsoDeactivate.get()) o->setActive(false);
  }
};

DisableCounter* counter(SceneObject* o, std::string label, SceneObject* alsoDeactivate = nullptr) {
  auto c = std::make_unique<DisableCounter>();
  c->label = std::move(label);
  c->alsoDeactivate = alsoDeactivate;
  return static_cast<DisableCounter*>(o->addComponent(std::move(c)));
}

TEST(DeactivationTest, NestedDeactivationsFromHooksDisableEveryComponentOnce) {
  std::map<std::string, int> disables;
  g_disables = &disables;
  Engine engine;
  // C: a deep chain, reached from B's hook. B: wide, so that its subtree outgrows the list
  // the outer deactivation is walking. A: its first child's hook deactivates B, and the rest
  // of A must still be disabled after that.
  SceneObject* c = engine.createObject("C");
  SceneObject* link = c;
  for (int i = 0; i < 5; ++i) counter(link = link->createChild(std::string("c").append(std::to_string(i))), std::string("c").append(std::to_string(i)));
  SceneObject* b = engine.createObject("B");
  counter(b, "b", c);
  for (int i = 0; i < 64; ++i) counter(b->createChild(std::string("b").append(std::to_string(i))), std::string("b").append(std::to_string(i)));
  SceneObject* a = engine.createObject("A");
  counter(a, "a");
  counter(a->createChild("a0"), "a0", b);
  SceneObject* a1 = a->createChild("a1");
  counter(a1, "a1");
  counter(a1->createChild("a1x"), "a1x");
  engine.step(1 / 60.f);

  a->setActive(false);

  EXPECT_EQ(disables.size(), 1u + 2 + 1 + 1 + 64 + 5) << "every component of A, B and C";
  for (const auto& [label, count] : disables) EXPECT_EQ(count, 1) << label;
  EXPECT_FALSE(b->activeSelf());
  EXPECT_FALSE(c->activeSelf());

  // Reactivated and put away again, the same hooks run once more each, not more.
  disables.clear();
  c->setActive(true);
  b->setActive(true);
  a->setActive(true);
  a->setActive(false);
  EXPECT_EQ(disables.size(), 74u);
  for (const auto& [label, count] : disables) EXPECT_EQ(count, 1) << label;
  g_disables = nullptr;
}

}  // namespace
}  // namespace fc
