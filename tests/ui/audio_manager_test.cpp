// AudioManager on the silent device: lookup by name, the mute rule, per-call volume and the
// single instance that outlives scene loads.
#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/audio_access.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "ui/audio_manager.h"

namespace fc {
namespace {

// Plays sounds through an AudioManager on the silent device and checks which players start, how
// loud they are and when they stay quiet. Each test begins with the shared device reset and a
// fresh manager holding three records, two of them under the name "coin". The tests call the
// manager and read the outcome from the players in its records and from the device's voices. Two
// clocks are in use: device().advance() moves playback on, while engine.step() moves game time.
std::shared_ptr<AudioClip> builtIn(const char* name) {
  return std::dynamic_pointer_cast<AudioClip>(TypeRegistry::instance().provideAsset(name));
}

struct AudioManagerTest : ::testing::Test {
  AudioManagerTest() {
    // With no device set, audioDevice() has to yield the NullAudioDevice, because device() casts
    // to it unchecked. The device is shared by the whole process, so voices left from an earlier
    // test are stopped as well; one test counts the active voices.
    setAudioDevice(nullptr);
    device().stopAll();
    manager = makeManager("Audio");
  }
  static NullAudioDevice& device() { return static_cast<NullAudioDevice&>(audioDevice()); }
  AudioManager* makeManager(const char* name) {
    auto m = std::make_unique<AudioManager>();
    // The two numbers are volume and pitch, then comes the loop flag. The records are filled in
    // before addComponent because the tests expect the players to exist straight after it, without
    // a step.
    m->sounds.push_back({"theme", builtIn("theme"), 0.5f, 1.0f, true, {}});
    m->sounds.push_back({"coin", builtIn("coin"), 0.75f, 2.0f, false, {}});
    m->sounds.push_back({"coin", builtIn("pop"), 0.1f, 1.0f, false, {}});  // never reached
    return static_cast<AudioManager*>(engine.createObject(name)->addComponent(std::move(m)));
  }
  AudioPlayer* player(int index) const { return manager->sounds[static_cast<size_t>(index)].source.get(); }

  Engine engine;
  AudioManager* manager = nullptr;
};

TEST_F(AudioManagerTest, EachRecordGetsItsOwnPlayerOnTheManagerObject) {
  const auto players = manager->object().getComponents<AudioPlayer>();
  ASSERT_EQ(players.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(player(i), players[static_cast<size_t>(i)]);
    EXPECT_EQ(player(i)->clip, manager->sounds[static_cast<size_t>(i)].clip);
    EXPECT_EQ(player(i)->loop, manager->sounds[static_cast<size_t>(i)].loop);
    EXPECT_FALSE(player(i)->playOnAwake);
    EXPECT_FALSE(player(i)->isPlaying());
  }
}

TEST_F(AudioManagerTest, PlayUsesTheFirstRecordOfTheNameWithItsVolumeAtEachCall) {
  manager->Play("coin");
  ASSERT_TRUE(player(1)->isPlaying());
  EXPECT_FALSE(player(2)->isPlaying());
  EXPECT_FLOAT_EQ(device().voiceVolume(player(1)->voice()), 0.75f);
  EXPECT_FLOAT_EQ(player(1)->pitch, 2.0f);

  manager->sounds[1].volume = 1.0f;
  manager->sounds[1].loop = true;  // read once, at creation
  EXPECT_FLOAT_EQ(device().voiceVolume(player(1)->voice()), 0.75f);
  manager->Play("coin");
  EXPECT_FLOAT_EQ(device().voiceVolume(player(1)->voice()), 1.0f);
  // The voice ending also shows that the loop flag set above was not picked up by the second Play.
  device().advance(0.25);  // the 0.25 s clip at pitch 2 is long over
  EXPECT_FALSE(player(1)->isPlaying());
}

TEST_F(AudioManagerTest, MissingNameWarnsAndChangesNothing) {
  LogCapture log;
  manager->Play("x");
  manager->Stop("y");
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
  EXPECT_EQ(log.lines()[0].text, "Sound: x not found!");
  EXPECT_EQ(log.lines()[1].text, "Sound: y not found!");
  EXPECT_EQ(device().activeVoices(), 0);
}

TEST_F(AudioManagerTest, MuteDropsPlaysSilentlyButStopStillWorks) {
  manager->Play("coin");
  manager->Play("theme");
  manager->Mute();
  EXPECT_TRUE(manager->isMute);
  EXPECT_FALSE(player(0)->isPlaying()) << "Mute stops the theme";

  LogCapture log;
  manager->Play("theme");
  // An unknown name logs nothing while muted, so the mute rule takes effect ahead of the not-found
  // warning.
  manager->Play("x");
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(player(0)->isPlaying());
  manager->Stop("coin");
  EXPECT_FALSE(player(1)->isPlaying());

  manager->UnMute();
  EXPECT_FALSE(manager->isMute);
  // No Play call comes between UnMute and this check: unmuting starts the theme by itself.
  EXPECT_TRUE(player(0)->isPlaying());
  device().advance(60);
  EXPECT_TRUE(player(0)->isPlaying()) << "the theme loops";
}

TEST_F(AudioManagerTest, MusicMuteKeepsOnlyTheThemeFromPlaying) {
  manager->Play("theme");
  manager->MuteMusic();
  EXPECT_FALSE(player(0)->isPlaying());
  manager->Play("theme");
  EXPECT_FALSE(player(0)->isPlaying());
  manager->Play("coin");
  EXPECT_TRUE(player(1)->isPlaying());
  manager->UnMuteMusic();
  EXPECT_TRUE(player(0)->isPlaying());
}

TEST_F(AudioManagerTest, MinIntervalDropsPlaysThatComeTooSoon) {
  manager->sounds[1].minInterval = 0.1f;
  auto stepAndPlay = [&](float seconds) {
    engine.step(seconds);
    // A play that goes through gives the player a new voice, so comparing ids tells a restart from
    // a dropped call even while the old voice still sounds.
    const VoiceId before = player(1)->voice();
    manager->Play("coin");
    return player(1)->voice() != before;
  };
  EXPECT_TRUE(stepAndPlay(0.01f)) << "the first play is never held back";
  EXPECT_FALSE(stepAndPlay(0.05f));
  // This is 0.09 s after the first play. Dropped calls do not restart the wait; if they did, the
  // next call would be only 0.02 s in and would fail too.
  EXPECT_FALSE(stepAndPlay(0.04f));
  EXPECT_TRUE(stepAndPlay(0.02f)) << "0.11 s after the last play let through";
  manager->sounds[1].minInterval = 0;
  EXPECT_TRUE(stepAndPlay(0.0f));
  EXPECT_TRUE(stepAndPlay(0.0f));
}

TEST_F(AudioManagerTest, ASecondManagerDestroysItsOwnObjectAndTheFirstOutlivesLoads) {
  engine.setBuildList({{"level", [](Scene& s, std::string*) {
                          s.createRoot("Floor");
                          return true;
                        }}});
  engine.loadScene(0);
  engine.step(1 / 60.f);
  ASSERT_TRUE(AudioManager::instance);
  EXPECT_EQ(AudioManager::instance.get(), manager);
  EXPECT_EQ(manager->object().scene(), &engine.keptScene());

  AudioManager* copy = makeManager("AudioAgain");
  // The copy is expected to be destroyed during the step, so it is watched through a handle, which
  // turns false, and not through the raw pointer.
  Handle<SceneObject> copyObject(&copy->object());
  engine.step(1 / 60.f);
  EXPECT_FALSE(copyObject);
  EXPECT_EQ(AudioManager::instance.get(), manager);
  manager->Play("theme");
  EXPECT_TRUE(player(0)->isPlaying());
}

}  // namespace
}  // namespace fc
