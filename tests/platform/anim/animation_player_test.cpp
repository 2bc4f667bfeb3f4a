// AnimationPlayer: states, times, events per pass, warnings, disabled players, registration.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/anim/animation_player.h"
#include "platform/anim/animation_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "tests/platform/tween/field_reader.h"

namespace fc {
namespace {

// Stands in for a game component on the animated object: clip events call its methods by name, and
// the fields record what arrived.
class AnimProbe : public Component {
 public:
  int splashes = 0;
  std::vector<std::string> said;
  float level = 0;
  void Splash() { ++splashes; }
  void Say(std::string text) { said.push_back(std::move(text)); }
  void SetLevel(float v) { level = v; }
};
// Events find their target through these registered names. A name that is not registered on any
// component of the object is reported as missing, as 'Dance' is in a test below.
FC_REGISTER_COMPONENT(AnimProbe) {
  type.method("Splash", &AnimProbe::Splash).method("Say", &AnimProbe::Say).method("SetLevel", &AnimProbe::SetLevel);
}

std::shared_ptr<AnimationClip> clip(std::string name, float length, bool loop, std::vector<AnimationEvent> events) {
  auto c = std::make_shared<AnimationClip>();
  c->name = std::move(name);
  c->length = length;
  c->loop = loop;
  c->events = std::move(events);
  return c;
}

class AnimationPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    crew = engine.createObject("Crew");
    probe = crew->addComponent<AnimProbe>();
    player = crew->addComponent<AnimationPlayer>();
    // Spray lasts 1 s, plays once and splashes at 0.5 s; Walk loops every 0.5 s and splashes at
    // 0.25 s. The expected counts below follow from these numbers.
    player->clips = {clip("Spray", 1, false, {{0.5f, "Splash", ""}}), clip("Walk", 0.5f, true, {{0.25f, "Splash", ""}})};
    // A declared state with no clip of that name, for the test of states without a clip.
    player->states = {"Idle"};
  }
  void run(float seconds, float frame = 0.1f) {
    // Rounds the number of frames, since a quotient of two floats can fall just below a whole
    // number and truncation would then lose a frame.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / frame)); i < n; ++i) engine.step(frame);
  }

  Engine engine;
  SceneObject* crew = nullptr;
  AnimProbe* probe = nullptr;
  AnimationPlayer* player = nullptr;
};

TEST_F(AnimationPlayerTest, EventFiresOncePerPlayAtItsTimeAndAClipThatDoesNotLoopStopsAtItsEnd) {
  player->play("Spray");
  run(0.4f);
  EXPECT_EQ(probe->splashes, 0);
  // The fifth frame of 0.1 s reaches 0.5 s, the event's time, and the event fires in that same
  // frame.
  run(0.1f);
  EXPECT_EQ(probe->splashes, 1);
  EXPECT_NEAR(player->normalizedTime(), 0.5f, 1e-4f);
  run(2);
  EXPECT_EQ(probe->splashes, 1);
  // An exact comparison works here because the time is held at the clip's length and does not stop
  // at some sum of frames past it.
  EXPECT_EQ(player->stateTime(), 1.0f);
  EXPECT_EQ(player->normalizedTime(), 1.0f);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->currentState(), "Spray");
}

TEST_F(AnimationPlayerTest, PlayingTheCurrentStateAgainRestartsIt) {
  player->play("Spray");
  run(0.7f);
  ASSERT_EQ(probe->splashes, 1);
  // The restart sets the time back to 0 and arms the event again, so 0.5 s later it fires a second
  // time although it already fired in the interrupted pass.
  player->play("Spray");
  EXPECT_EQ(player->stateTime(), 0.0f);
  EXPECT_TRUE(player->isPlaying());
  run(0.5f);
  EXPECT_EQ(probe->splashes, 2);
  run(1);
  player->play("Spray");  // after it ended, too
  run(0.5f);
  EXPECT_EQ(probe->splashes, 3);
}

TEST_F(AnimationPlayerTest, LoopingClipFiresOncePerLoopAndItsTimeWraps) {
  player->play("Walk");
  // Two seconds are four passes, with splashes at 0.25, 0.75, 1.25 and 1.75 s.
  run(2);
  EXPECT_EQ(probe->splashes, 4);
  EXPECT_LT(player->stateTime(), 0.5f);
  EXPECT_TRUE(player->isPlaying());
  // One long frame over two loops still fires once per loop.
  player->play("Walk");
  // From 0 the frame crosses the events at 0.25 and 0.75 s and ends 0.2 s into the third pass,
  // short of that pass's event: 4 + 2 = 6 splashes. The remainder is kept, not dropped at the
  // wrap.
  engine.step(1.2f);
  EXPECT_EQ(probe->splashes, 6);
  EXPECT_NEAR(player->stateTime(), 0.2f, 1e-4f);
}

TEST_F(AnimationPlayerTest, UnknownStateWarnsOnceAndKeepsTheCurrentState) {
  player->play("Walk");
  run(0.2f);
  LogCapture log;
  player->play("Fly");
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.containsWarning("AnimationPlayer: state 'Fly' not found on 'Crew'"));
  EXPECT_EQ(player->currentState(), "Walk");
  EXPECT_NEAR(player->stateTime(), 0.2f, 1e-4f);
  // Walk goes on from 0.2 s to 0.3 s and so crosses its event at 0.25 s, which it would not do had
  // the failed play() restarted it.
  run(0.1f);
  EXPECT_EQ(probe->splashes, 1) << "the current state keeps running";
}

TEST_F(AnimationPlayerTest, DisabledPlayerIsFrozenAndFiresNothing) {
  player->play("Spray");
  run(0.3f);
  player->setEnabled(false);
  run(1);
  EXPECT_NEAR(player->stateTime(), 0.3f, 1e-4f);
  EXPECT_EQ(probe->splashes, 0);
  // The object is switched off before the player is enabled again, so the two reasons for standing
  // still are tested one after the other with no running frame between them.
  crew->setActive(false);
  player->setEnabled(true);
  run(1);
  EXPECT_NEAR(player->stateTime(), 0.3f, 1e-4f) << "an inactive object does not advance either";
  crew->setActive(true);
  // Continues from the frozen 0.3 s, so 0.2 s more is just enough to reach the event at 0.5 s.
  run(0.2f);
  EXPECT_EQ(probe->splashes, 1);
}

TEST_F(AnimationPlayerTest, StatesWithoutAClipKeepTimeAndTheDefaultStatePlaysOnStart) {
  player->play("Idle");
  run(0.3f);
  EXPECT_EQ(player->currentState(), "Idle");
  EXPECT_NEAR(player->stateTime(), 0.3f, 1e-4f);
  // With no clip there is no length to divide by, so the fraction stays 0 while the state's own
  // time runs on.
  EXPECT_EQ(player->normalizedTime(), 0.0f);
  EXPECT_EQ(player->currentClip(), nullptr);

  // A figure posed by name only: no clips, no declared states, any name goes.
  SceneObject* figure = engine.createObject("Figure");
  auto* bare = figure->addComponent<AnimationPlayer>();
  // Set before the object's first frame, since the default state is picked up when the player
  // starts.
  bare->defaultState = "Stand";
  bare->speed = 2;
  run(0.1f);
  EXPECT_EQ(bare->currentState(), "Stand");
  EXPECT_NEAR(bare->stateTime(), 0.2f, 1e-4f) << "played on start, advanced at double speed";
  LogCapture log;
  // Accepted in silence, unlike 'Fly' above: with neither clips nor declared states there is no
  // list that a name could be missing from.
  bare->play("Carry");
  EXPECT_EQ(bare->currentState(), "Carry");
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(AnimationPlayerTest, EventsPassTheirArgumentAndAMissingOperationIsReportedOncePerClip) {
  // Covers a call with text, a call whose text "0.75" has to become a number for SetLevel, and an
  // operation that the probe does not have. The event at 0.0 also checks that the very start of a
  // pass is not skipped.
  player->clips = {clip("Talk", 0.2f, true,
                        {{0.0f, "Say", "hello"}, {0.1f, "SetLevel", "0.75"}, {0.15f, "Dance", ""}})};
  LogCapture log;
  player->play("Talk");
  run(0.5f);  // passes start at 0, 0.2 and 0.4
  EXPECT_EQ(probe->said, (std::vector<std::string>{"hello", "hello", "hello"}));
  EXPECT_EQ(probe->level, 0.75f);
  // Dance comes due twice, at 0.15 and 0.35 s, but is reported once, so a looping clip does not
  // flood the log.
  EXPECT_EQ(log.count("no component on 'Crew' has the operation 'Dance'"), 1);
}

TEST(AnimationRegistration, ClipsAndPlayersReadFromSceneFields) {
  Engine engine;
  SceneObject* o = engine.createObject("Crew");
  testing::FieldReader reader(o);
  auto spray = std::make_shared<AnimationClip>();
  ASSERT_TRUE(reader.read(Json::parse(R"({"name": "Spray", "length": 1.5, "loop": true,
      "events": [{"time": 0.5, "operation": "Splash"}, {"time": 1, "operation": "Say", "arg": "hi"}]})"),
                          *spray))
      << reader.errors().front();
  EXPECT_EQ(spray->name, "Spray");
  EXPECT_EQ(spray->length, 1.5f);
  ASSERT_EQ(spray->events.size(), 2u);
  EXPECT_EQ(spray->events[1].argument(), Json("hi"));
  // The player below names its clip as "Spray", so the clip must be known to the reader before the
  // player is read. The player then holds this same object and not a copy.
  reader.addAsset(spray);
  AnimationPlayer player;
  ASSERT_TRUE(reader.read(Json::parse(R"({"clips": ["Spray"], "defaultState": "Spray", "speed": 0.5})"), player))
      << reader.errors().front();
  ASSERT_EQ(player.clips.size(), 1u);
  EXPECT_EQ(player.clips[0], spray);
  EXPECT_EQ(player.speed, 0.5f);
  // Scene data uses the registered name "Play", with a capital, while the C++ method is play().
  EXPECT_NE(TypeRegistry::instance().find("AnimationPlayer")->findMethod("Play"), nullptr);
}

}  // namespace
}  // namespace fc
