// Lifecycle call order as the engine guarantees it, checked with a recording component.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/core/engine.h"
#include "platform/core/type_registry.h"

namespace fc {
namespace {

std::vector<std::string>* g_calls = nullptr;

class Recorder : public Component {
 public:
  std::string label;
  void record(const char* hook) {
    if (g_calls) g_calls->push_back(label + "." + hook);
  }
  void onCreate() override { record("create"); }
  void onEnable() override { record("enable"); }
  void onStart() override { record("start"); }
  void onFrame() override {
    if (logFrames) record("frame");
    if (then) then();
  }
  void onDisable() override { record("disable"); }
  void onDestroy() override { record("destroy"); }
  void onPause(bool p) override { record(p ? "pause" : "resume"); }
  void onQuit() override { record("quit"); }
  bool logFrames = false;
  std::function<void()> then;  // runs after each recorded frame
};

FC_REGISTER_COMPONENT(Recorder) { type.field("label", &Recorder::label); }

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls = &calls; }
  void TearDown() override { g_calls = nullptr; }

  Recorder* add(SceneObject* o, std::string label) {
    auto r = std::make_unique<Recorder>();
    r->label = std::move(label);  // set before attaching: a live object creates it at once
    return static_cast<Recorder*>(o->addComponent(std::move(r)));
  }
  void loadBuilt(std::function<void(Scene&)> build) {
    engine.setBuildList({{"test", [build](Scene& s, std::string*) {
                            build(s);
                            return true;
                          }}});
    engine.loadScene(0);
    engine.flushSceneLoads();
  }

  std::vector<std::string> calls;
  Engine engine;
};

TEST_F(LifecycleTest, SceneLoadCreatesEveryObjectBeforeAnyStart) {
  loadBuilt([&](Scene& s) {
    SceneObject* a = s.createRoot("A");
    add(a, "a1");
    add(a, "a2");
    SceneObject* child = a->createChild("Child");
    add(child, "c");
    SceneObject* b = s.createRoot("B");
    add(b, "b");
    SceneObject* hidden = s.createRoot("Hidden");
    hidden->setActive(false);
    add(hidden, "h");
  });
  EXPECT_EQ(calls, (std::vector<std::string>{"a1.create", "a1.enable", "a2.create", "a2.enable", "c.create",
                                             "c.enable", "b.create", "b.enable"}));
  calls.clear();
  engine.step(1 / 60.f);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1.start", "a2.start", "c.start", "b.start"}));
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedAtFirstActivationAndStartsOnce) {
  SceneObject* hidden = nullptr;
  loadBuilt([&](Scene& s) {
    hidden = s.createRoot("Hidden");
    hidden->setActive(false);
    add(hidden, "h");
  });
  engine.step(1 / 60.f);
  EXPECT_TRUE(calls.empty());
  hidden->setActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"h.create", "h.enable"}));
  engine.step(1 / 60.f);
  hidden->setActive(false);
  hidden->setActive(true);
  engine.step(1 / 60.f);
  EXPECT_EQ(calls, (std::vector<std::string>{"h.create", "h.enable", "h.start", "h.disable", "h.enable"}));
}

TEST_F(LifecycleTest, StartComesBeforeFirstFrameAndDestroyIsDeferred) {
  SceneObject* o = engine.createObject("O");
  Recorder* r = add(o, "r");
  r->logFrames = true;
  engine.step(1 / 60.f);
  engine.destroy(o);
  EXPECT_TRUE(Handle<SceneObject>(o));  // still there until the end of the frame
  engine.step(1 / 60.f);
  EXPECT_EQ(calls, (std::vector<std::string>{"r.create", "r.enable", "r.start", "r.frame", "r.disable", "r.destroy"}));
}

TEST_F(LifecycleTest, ObjectDestroyedAtCreationNeverStarts) {
  SceneObject* o = engine.createObject("O");
  struct SelfDestroying : Recorder {
    void onCreate() override {
      Recorder::onCreate();
      engine().destroy(&object());
    }
  };
  auto r = std::make_unique<SelfDestroying>();
  r->label = "s";
  o->addComponent(std::move(r));
  engine.step(1 / 60.f);
  engine.step(1 / 60.f);
  EXPECT_EQ(calls, (std::vector<std::string>{"s.create", "s.enable", "s.disable", "s.destroy"}));
}

TEST_F(LifecycleTest, PauseAndQuitReachActiveComponents) {
  SceneObject* o = engine.createObject("O");
  add(o, "r");
  SceneObject* off = engine.createObject("Off");
  add(off, "off");
  off->setActive(false);
  calls.clear();
  engine.notifyPause(true);
  engine.notifyPause(false);
  engine.notifyQuit();
  EXPECT_EQ(calls, (std::vector<std::string>{"r.pause", "r.resume", "r.quit"}));
}

TEST_F(LifecycleTest, WeakHandlesReadEmptyAfterDestruction) {
  SceneObject* o = engine.createObject("O");
  Recorder* r = add(o, "r");
  Handle<SceneObject> ho(o);
  Handle<Recorder> hr(r);
  Handle<Component> hc(r);
  engine.destroy(o, 0.5f);
  for (int i = 0; i < 20; ++i) engine.step(1 / 60.f);
  EXPECT_TRUE(ho);
  for (int i = 0; i < 20; ++i) engine.step(1 / 60.f);
  EXPECT_FALSE(ho);
  EXPECT_FALSE(hr);
  EXPECT_FALSE(hc);
  // A new object may reuse the slot; the old handle stays empty.
  SceneObject* n = engine.createObject("N");
  EXPECT_FALSE(ho);
  EXPECT_EQ(Handle<SceneObject>(n).get(), n);
}

TEST_F(LifecycleTest, DeactivationStopsRoutinesButDisablingAComponentDoesNot) {
  SceneObject* o = engine.createObject("O");
  Recorder* r = add(o, "r");
  int ticks = 0;
  auto ticker = [&ticks]() -> TimedRoutine {
    while (true) {
      co_await NextFrame{};
      ++ticks;
    }
  };
  r->startRoutine(ticker());
  engine.step(1 / 60.f);
  r->setEnabled(false);
  engine.step(1 / 60.f);
  EXPECT_EQ(ticks, 2);
  o->setActive(false);
  o->setActive(true);
  engine.step(1 / 60.f);
  EXPECT_EQ(ticks, 2);
}

TEST_F(LifecycleTest, FramesKeepCreationOrderThroughTogglesAndDestruction) {
  const char* labels[] = {"a", "b", "c", "d"};
  SceneObject* objects[4];
  Recorder* r[4];
  for (int i = 0; i < 4; ++i) {
    objects[i] = engine.createObject(labels[i]);
    r[i] = add(objects[i], labels[i]);
    r[i]->logFrames = true;
  }
  engine.step(1 / 60.f);
  r[3]->setEnabled(false);
  calls.clear();

  // An earlier component's frame turns a later one off (it skips this frame) and another on
  // (it runs this frame, in its place).
  r[0]->then = [&] {
    r[1]->setEnabled(false);
    r[3]->setEnabled(true);
  };
  engine.step(1 / 60.f);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.frame", "b.disable", "d.enable", "c.frame", "d.frame"}));

  calls.clear();
  r[0]->then = [&] { engine.destroy(objects[2]); };
  engine.step(1 / 60.f);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.frame", "d.frame", "c.disable", "c.destroy"}));

  calls.clear();
  r[0]->then = nullptr;
  r[1]->setEnabled(true);
  objects[3]->setActive(false);
  objects[3]->setActive(true);
  engine.step(1 / 60.f);
  EXPECT_EQ(calls, (std::vector<std::string>{"b.enable", "d.disable", "d.enable", "a.frame", "b.frame", "d.frame"}));
}


// The frame walk passes idle components eight at a time: whichever slots are idle, exactly the
// enabled ones run, in creation order, including one that an earlier frame enabled inside an
// idle stretch and the list growing under the walk.
TEST_F(LifecycleTest, FramesReachExactlyTheEnabledComponentsWhereverTheIdleOnesLie) {
  constexpr int kCount = 21;  // two full stretches of eight and a short one
  Recorder* r[kCount];
  for (int i = 0; i < kCount; ++i) {
    r[i] = add(engine.createObject("o"), std::to_string(i));
    r[i]->logFrames = true;
  }
  engine.step(1 / 60.f);
  const std::vector<std::vector<int>> patterns = {
      {}, {0}, {7}, {8}, {15, 16}, {20}, {6, 7, 8, 9}, {0, 3, 6, 9, 12, 15, 18}, {1, 19},
  };
  for (const std::vector<int>& on : patterns) {
    for (int i = 0; i < kCount; ++i) r[i]->setEnabled(std::find(on.begin(), on.end(), i) != on.end());
    calls.clear();
    engine.step(1 / 60.f);
    std::vector<std::string> want;
    for (int i : on) want.push_back(std::to_string(i) + ".frame");
    EXPECT_EQ(calls, want) << "enabled: " << ::testing::PrintToString(on);
  }

  // Slot 2 turns on slot 12 (in an idle stretch: it runs this frame) and adds a component of
  // its own (it joins the list now and starts with the next frame).
  for (int i = 0; i < kCount; ++i) r[i]->setEnabled(i == 2);
  SceneObject* late = engine.createObject("late");
  r[2]->then = [&] {
    r[12]->setEnabled(true);
    if (late->components().empty()) add(late, "late")->logFrames = true;
  };
  calls.clear();
  engine.step(1 / 60.f);
  EXPECT_EQ(calls, (std::vector<std::string>{"2.frame", "12.enable", "late.create", "late.enable", "12.frame"}));
  calls.clear();
  engine.step(1 / 60.f);
  EXPECT_EQ(calls, (std::vector<std::string>{"late.start", "2.frame", "12.frame", "late.frame"}));

  // Slot 2 destroys the parent of the late component's object: from then on it runs no frame.
  SceneObject* parent = engine.createObject("parent");
  late->setParent(parent);
  r[2]->then = [&] { engine.destroy(parent); };
  calls.clear();
  engine.step(1 / 60.f);
  EXPECT_EQ(calls, (std::vector<std::string>{"2.frame", "12.frame", "late.disable", "late.destroy"}));
}

}  // namespace
}  // namespace fc
