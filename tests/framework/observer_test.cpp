// Observer / SpaceObserver: topics, set semantics of subscriptions, callbacks on dead objects.
#include <gtest/gtest.h>

#include <vector>

#include "framework/space_observer.h"
#include "platform/core/engine.h"

namespace fc {
namespace {

// Counts calls per method, so a test can tell which subscription fired. One method takes the
// payload by reference and the other by value, and `Cb::of` has to accept both.
struct Listener : Component {
  int hits = 0;
  int others = 0;
  void onData(const GameData&) { ++hits; }
  void onOther(GameData) { ++others; }
};

// Not a Component, so the engine does not manage its lifetime. It has to outlive the Notify that
// calls it.
struct PlainListener {
  int hits = 0;
  void onData(const GameData&) { ++hits; }
};

// `engine` is declared first because the initializers below build their objects through it.
struct ObserverTest : ::testing::Test {
  Engine engine;
  SpaceObserver* observer = engine.createObject("Space")->addComponent<SpaceObserver>();
  Listener* a = engine.createObject("A")->addComponent<Listener>();
  Listener* b = engine.createObject("B")->addComponent<Listener>();
  using Cb = SpaceObserver::CallBackObserver;
};

// The "ship" subscriber shows that topics stay separate. Notifying "storm" inserts that key with
// an empty set.
TEST_F(ObserverTest, NotifyOnAnUnknownTopicCallsNothingAndLeavesAnEmptySet) {
  observer->AddObserver("ship", Cb::of(a, &Listener::onData));
  observer->Notify("storm", GameData{});
  EXPECT_EQ(a->hits, 0);
  ASSERT_EQ(observer->dictObserver.count("storm"), 1u);
  EXPECT_TRUE(observer->dictObserver.at("storm").empty());
}

// Four adds leave three subscriptions, because the second is equal to the first. The second Notify
// then reaches only `onOther` on `a` and `onData` on `b`, so those counts go to 2 while `a->hits`
// stays at 1.
TEST_F(ObserverTest, ACallbackIsOneSubscriptionPerObjectAndMethod) {
  observer->AddObserver("ship", Cb::of(a, &Listener::onData));
  observer->AddObserver("ship", Cb::of(a, &Listener::onData));
  observer->AddObserver("ship", Cb::of(a, &Listener::onOther));
  observer->AddObserver("ship", Cb::of(b, &Listener::onData));
  observer->Notify("ship", GameData{});
  EXPECT_EQ(a->hits, 1) << "subscribed twice, called once";
  EXPECT_EQ(a->others, 1) << "another method of the same object is another callback";
  EXPECT_EQ(b->hits, 1) << "the same method of another object is another callback";

  observer->RemoveObserver("ship", Cb::of(a, &Listener::onData));
  observer->RemoveObserver("ship", Cb::of(a, &Listener::onData));  // not there any more: nothing
  observer->RemoveObserver("never", Cb::of(a, &Listener::onData));
  observer->Notify("ship", GameData{});
  EXPECT_EQ(a->hits, 1);
  EXPECT_EQ(a->others, 2);
  EXPECT_EQ(b->hits, 2);
  EXPECT_TRUE(observer->dictObserver.at("never").empty()) << "removing from a new topic creates it";
}

TEST_F(ObserverTest, CallbacksOfDestroyedComponentsAreDroppedAndPlainObjectsWork) {
  PlainListener plain;
  observer->AddObserver("ship", Cb::of(a, &Listener::onData));
  observer->AddObserver("ship", Cb::of(&plain, &PlainListener::onData));
  engine.destroy(&a->object());
  // Destruction waits for the end of a frame, so without this step `a` would still be alive at the
  // Notify.
  engine.step(1 / 60.f);
  observer->Notify("ship", GameData{});
  EXPECT_EQ(plain.hits, 1);
  // The set held two callbacks. The dead one is gone after the Notify, not merely skipped.
  EXPECT_EQ(observer->dictObserver.at("ship").size(), 1u);
}

// The instance belongs to the payload type, so the derived class and its `Observer<GameData>` base
// return the same object.
TEST_F(ObserverTest, ObserversWithOnePayloadShareTheirInstance) {
  EXPECT_EQ(SpaceObserver::Instance(), observer);
  EXPECT_EQ(Observer<GameData>::Instance(), observer);
}

}  // namespace
}  // namespace fc
