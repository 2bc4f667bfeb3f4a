// DontDestroy and DontDestroyV2 across scene reloads.
#include <gtest/gtest.h>

#include <string>

#include "framework/dont_destroy.h"
#include "framework/dont_destroy_v2.h"
#include "platform/core/engine.h"

namespace fc {
namespace {

template <class Keeper>
struct Reload {
  // Build list of one scene holding `copies` objects named "Music" with a Keeper.
  explicit Reload(int copies) {
    engine.setBuildList({{"level", [copies](Scene& s, std::string*) {
                            s.createRoot("Floor");
                            for (int i = 0; i < copies; ++i) s.createRoot("Music")->addComponent<Keeper>();
                            return true;
                          }}});
  }
  void load() {
    engine.loadScene(0);
    engine.step(1 / 60.f);  // loads at the end of this frame
    engine.step(1 / 60.f);  // destroys requested while loading happen at the end of this one
  }
  int alive() const { return static_cast<int>(engine.findObjectsOfType<Keeper>().size()); }
  Engine engine;
};

TEST(DontDestroyTest, ReloadingTheSceneLeavesOnlyTheFirstCopy) {
  Reload<DontDestroy> r(1);
  r.load();
  ASSERT_EQ(r.alive(), 1);
  Handle<DontDestroy> first(r.engine.findObjectOfType<DontDestroy>());
  r.load();
  r.load();
  EXPECT_EQ(r.alive(), 1);
  EXPECT_TRUE(first) << "the surviving copy is the one made first";
  EXPECT_EQ(first->object().scene(), &r.engine.keptScene());
}

TEST(DontDestroyTest, TwoCopiesInOneSceneLeaveOne) {
  Reload<DontDestroy> r(2);
  r.load();
  EXPECT_EQ(r.alive(), 1);
}

TEST(DontDestroyTest, TheV2KeeperKeepsEveryCopy) {
  Reload<DontDestroyV2> r(1);
  r.load();
  r.load();
  EXPECT_EQ(r.alive(), 2);
}

}  // namespace
}  // namespace fc
