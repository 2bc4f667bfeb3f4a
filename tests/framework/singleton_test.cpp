// Singleton and SingletonComponent: lazy creation, the scene search and when the cache clears.
#include <gtest/gtest.h>

#include "framework/singleton.h"
#include "framework/singleton_component.h"
#include "platform/core/engine.h"

namespace fc {
namespace {

// Counts constructions in a static, so the test can see when the instance is made and that it is
// made once.
struct Counter {
  Counter() { ++made; }
  static inline int made = 0;
  int value = 0;
};

// The first check needs `Singleton<Counter>` to be unused so far in this process, since the
// instance and `made` both outlive a test.
TEST(SingletonTest, MakesOneInstanceOnFirstUse) {
  EXPECT_EQ(Counter::made, 0);
  Singleton<Counter>::Instance().value = 7;
  EXPECT_EQ(Singleton<Counter>::Instance().value, 7);
  EXPECT_EQ(&Singleton<Counter>::Instance(), &Singleton<Counter>::Instance());
  EXPECT_EQ(Counter::made, 1);
}

// Passing its own type to the base gives Radar its own `Instance()`.
struct Radar : SingletonComponent<Radar> {};

struct SingletonComponentTest : ::testing::Test {
  Radar* make(const char* name) { return engine.createObject(name)->addComponent<Radar>(); }
  Engine engine;
};

// "Hidden" is created first, so a search that ignored the active flag would return it. The null
// result at the start is not kept either: objects made later are found.
TEST_F(SingletonComponentTest, FindsAnActiveInstanceAndAnotherOneAfterTheCachedOneIsDestroyed) {
  EXPECT_EQ(Radar::Instance(), nullptr) << "none in the scenes";
  Radar* hidden = make("Hidden");
  hidden->object().setActive(false);
  Radar* first = make("First");
  Radar* second = make("Second");
  EXPECT_EQ(Radar::Instance(), first) << "inactive objects are skipped";

  engine.destroy(&first->object());
  engine.step(1 / 60.f);
  EXPECT_EQ(Radar::Instance(), second);

  engine.destroy(&second->object());
  engine.step(1 / 60.f);
  EXPECT_EQ(Radar::Instance(), nullptr);
  (void)hidden;
}

// Being inactive does not evict a cached instance. Destroying `other`, which was never cached,
// does force a new search, and that search passes over the inactive `first` and returns `third`.
TEST_F(SingletonComponentTest, DestroyingAnUncachedInstanceAlsoClearsTheCache) {
  Radar* first = make("First");
  Radar* other = make("Other");
  Radar* third = make("Third");
  ASSERT_EQ(Radar::Instance(), first);
  first->object().setActive(false);
  EXPECT_EQ(Radar::Instance(), first) << "cached while it lives";
  engine.destroy(&other->object());
  engine.step(1 / 60.f);
  EXPECT_EQ(Radar::Instance(), third) << "searched again: the first one is inactive now";
}

}  // namespace
}  // namespace fc
