// AudioPlayer and AudioClip assets on silent devices: clip names in scene files, what play()
// hands the device, device changes and unknown clips.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "platform/audio/audio_access.h"
#include "platform/audio/audio_player.h"
#include "platform/audio/clip_synth.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/scene/scene_loader.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

// The audio device is shared by the whole process, so the constructor goes back to the default
// silent device and clears voices an earlier test may have left. Without that, the activeVoices()
// counts would depend on test order.
struct AudioPlayerTest : ::testing::Test {
  AudioPlayerTest() {
    setAudioDevice(nullptr);
    device().stopAll();
  }
  // The cast is unchecked, so this may be called only while a NullAudioDevice is installed. The
  // constructor therefore resets the device before using it, and the test with a SoundingDevice
  // switches back before its next call.
  static NullAudioDevice& device() { return static_cast<NullAudioDevice&>(audioDevice()); }
  static std::shared_ptr<AudioClip> builtIn(const char* name) {
    // Yields null when no asset has this name or when the asset is not an AudioClip.
    return std::dynamic_pointer_cast<AudioClip>(TypeRegistry::instance().provideAsset(name));
  }
  AudioPlayer* player(const char* clip) {
    // The clip is assigned after the component is attached, too late for playOnAwake; a test of
    // that has to build the component itself.
    auto* p = engine.createObject("Speaker")->addComponent<AudioPlayer>();
    p->clip = builtIn(clip);
    return p;
  }
  bool loadScene(const std::string& json, Scene& scene, std::string* error) {
    // The process id keeps test processes running at the same time from overwriting each other's
    // file.
    const fs::path file = fs::temp_directory_path() / ("audio_player_test_" + std::to_string(::getpid()) + ".json");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(file) << json;
    const bool ok = loadSceneFile(scene, file.string(), error);
    fs::remove(file);
    return ok;
  }

  Engine engine;
};

TEST_F(AudioPlayerTest, SceneFilesNameBuiltInClipsOrDeclareTheirOwn) {
  Scene scene("test", 0);
  std::string error;
  ASSERT_TRUE(loadScene(R"({
    "assets": [{"type": "AudioClip", "name": "fanfare", "synth": "coin"}],
    "objects": [{"name": "Music", "components": [{"type": "AudioPlayer", "clip": "theme", "loop": true}]},
                {"name": "Win", "components": [{"type": "AudioPlayer", "clip": "fanfare", "volume": 0.5}]}]
  })",
                        scene, &error))
      << error;
  auto* music = scene.find("/Music")->getComponent<AudioPlayer>();
  auto* win = scene.find("/Win")->getComponent<AudioPlayer>();
  ASSERT_TRUE(music->clip && win->clip);
  // Compares pointers, not contents: the scene must hold the very object the registry hands out.
  EXPECT_EQ(music->clip, builtIn("theme")) << "built-ins are shared, synthesised once";
  EXPECT_NEAR(music->clip->lengthSeconds(), 17.4f, 0.1f);
  // "fanfare" is also the name of a built-in clip, one that lasts over a second. Matching the
  // length of "coin" shows that the scene's own declaration wins over the built-in of the same
  // name.
  EXPECT_FLOAT_EQ(win->clip->lengthSeconds(), builtIn("coin")->lengthSeconds());

  // An unknown clip name has to fail the whole load with a message, not leave the player without a
  // clip.
  Scene bad("bad", 0);
  EXPECT_FALSE(loadScene(R"({"objects": [{"name": "M", "components": [{"type": "AudioPlayer", "clip": "nope"}]}]})",
                         bad, &error));
  EXPECT_NE(error.find("expected the name of a AudioClip asset"), std::string::npos) << error;
}

TEST_F(AudioPlayerTest, PlayHandsVolumePitchAndLoopToTheDevice) {
  AudioPlayer* p = player("coin");  // 0.25 s
  p->volume = 0.4f;
  p->pitch = 2.0f;
  p->play();
  ASSERT_TRUE(p->isPlaying());
  EXPECT_FLOAT_EQ(device().voiceVolume(p->voice()), 0.4f);
  // At pitch 2 the clip lasts 0.125 s, so 0.13 s is just past its end; at pitch 1 it would still
  // be playing.
  device().advance(0.13);
  EXPECT_FALSE(p->isPlaying()) << "pitch 2 halves the play time";

  p->loop = true;
  p->play();
  const VoiceId first = p->voice();
  p->play();
  EXPECT_NE(p->voice(), first) << "play restarts";
  // A count of one shows that the restart also ended the earlier looping voice, which would
  // otherwise go on with no player holding its id.
  EXPECT_EQ(device().activeVoices(), 1);
  device().advance(5);
  EXPECT_TRUE(p->isPlaying());

  p->setMute(true);
  EXPECT_EQ(device().voiceVolume(p->voice()), 0.0f);
  // Changed while muted, so unmuting must bring up the new 0.9 and not the 0.4 from before the
  // mute.
  p->setVolume(0.9f);
  p->setMute(false);
  EXPECT_FLOAT_EQ(device().voiceVolume(p->voice()), 0.9f);
  p->stop();
  EXPECT_FALSE(p->isPlaying());
}

TEST_F(AudioPlayerTest, PlaysOnEnableWhenAskedAndStopsWhenDisabled) {
  // Clip and flags are set before the component is attached, because attaching it to an active
  // object is what starts playback here.
  auto made = std::make_unique<AudioPlayer>();
  made->clip = builtIn("water");
  made->loop = true;
  made->playOnAwake = true;
  auto* p = static_cast<AudioPlayer*>(engine.createObject("Hose")->addComponent(std::move(made)));
  EXPECT_TRUE(p->isPlaying());
  p->object().setActive(false);
  EXPECT_EQ(device().activeVoices(), 0);
  EXPECT_FALSE(player("pop")->isPlaying()) << "playOnAwake is off by default";
}

TEST_F(AudioPlayerTest, AClipIsLoadedAgainIntoANewDevice) {
  static NullAudioDevice other;  // outlives every clip that remembers it
  // The static device keeps its voices when the tests are repeated in one process, which would
  // upset the count of one below.
  other.stopAll();
  AudioPlayer* p = player("click");
  p->play();
  setAudioDevice(&other);
  EXPECT_FALSE(p->isPlaying()) << "the old voice belongs to the old device";
  p->play();
  EXPECT_TRUE(p->isPlaying());
  EXPECT_EQ(other.activeVoices(), 1);
  setAudioDevice(nullptr);
  p->play();
  EXPECT_TRUE(p->isPlaying()) << "back on the first device, with the clip it loaded before";
}

// Records what a device that sounds is given.
struct SoundingDevice final : AudioDevice {
  bool available() const override { return true; }
  ClipHandle load(const AudioClipData& clip) override {
    loaded.push_back(clip);
    // The count is taken after the push, so handles start at 1 and the first clip does not get 0.
    return ClipHandle{static_cast<uint32_t>(loaded.size())};
  }
  VoiceId play(ClipHandle clip, float, float, bool) override { return clip ? VoiceId{clip.value} : VoiceId{}; }
  void stop(VoiceId) override {}
  void stopAll() override {}
  // Reports no voice as playing, so isPlaying() says nothing useful while this device is
  // installed; tests look at the loaded clips instead.
  bool playing(VoiceId) const override { return false; }
  void setVoiceVolume(VoiceId, float) override {}
  void setVoicePaused(VoiceId, bool) override {}
  void setMasterVolume(float) override {}
  float masterVolume() const override { return 1.0f; }
  void advance(double) override {}
  std::vector<AudioClipData> loaded;
};

// A silent device gets a clip's length alone; one that sounds gets the samples synthesizeClip
// makes, whichever of them asked first.
TEST_F(AudioPlayerTest, SilentDevicesPlayByLengthAndSoundingOnesGetTheSynthesisedSamples) {
  for (const char* name : {"siren", "theme"}) {
    SCOPED_TRACE(name);
    const AudioClipData made = *synthesizeClip(name);
    AudioPlayer* p = player(name);
    p->play();
    ASSERT_TRUE(p->isPlaying());
    // Length comes from the synthesised frames, while the player's voice runs on the length the
    // silent device was given. The two steps below stop 0.02 s before and 0.02 s after that
    // moment, so the two lengths must agree closely.
    const double seconds = static_cast<double>(made.frames()) / made.sampleRate;
    device().advance(seconds - 0.02);
    EXPECT_TRUE(p->isPlaying());
    device().advance(0.04);
    EXPECT_FALSE(p->isPlaying()) << "the voice lasts exactly the clip's length";

    // One object serves both passes of the loop, so its list still holds the siren when the theme
    // arrives; back() picks the clip just loaded.
    static SoundingDevice sounding;  // outlives every clip that remembers it
    setAudioDevice(&sounding);
    p->play();
    // Restored before the assertions, since a failing ASSERT returns at once and would leave the
    // sounding device installed.
    setAudioDevice(nullptr);
    ASSERT_FALSE(sounding.loaded.empty());
    EXPECT_EQ(sounding.loaded.back().samples, made.samples);
    EXPECT_EQ(sounding.loaded.back().loopable, made.loopable);
  }
}

TEST_F(AudioPlayerTest, UnknownClipWarnsOnceAndStaysSilent) {
  LogCapture log;
  // Made by hand with a name and no samples, so playing it has to look the name up, and that
  // lookup fails.
  auto clip = std::make_shared<AudioClip>();
  clip->name = "boom";
  AudioPlayer* p = player("coin");
  p->clip = clip;
  p->play();
  // The second attempt is what tests the single warning: the clip has to remember that it already
  // failed.
  p->play();
  EXPECT_FALSE(p->isPlaying());
  EXPECT_EQ(log.count("audio clip 'boom': expected a built-in clip name"), 1);
  EXPECT_EQ(TypeRegistry::instance().provideAsset("boom"), nullptr);

  p->clip = nullptr;
  p->play();
  EXPECT_FALSE(p->isPlaying()) << "no clip: nothing to play, no failure";
}

}  // namespace
}  // namespace fc
