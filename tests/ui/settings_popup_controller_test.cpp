// SettingsPopupController: the start from stored states, the click lock, the master volume,
// the music switch reaching the audio manager, quitting, and the save's export and import.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <optional>
#include <vector>

#include "platform/audio/audio_access.h"
#include "platform/core/engine.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_access.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "ui/audio_manager.h"
#include "ui/settings_popup_controller.h"

namespace fc {
namespace {

// Drives a real popup controller in a hand-stepped engine, with an in-memory preferences store and
// the process-wide audio device as the state both sides share. A test sets stored values and
// engine options first, then builds the popup or loads a scene holding one, and steps a frame so
// the popup starts and reads them. Presses are direct calls to the controller's methods; their
// results are read back from the switch flags, the knobs and icons, the store, the master volume
// or the engine's quit flag. Frames are 0.05 s long, so slides and waits can be counted in steps.
struct SettingsPopupTest : ::testing::Test {
  SettingsPopupTest() {
    setPrefs(&store);
    setAudioDevice(nullptr);
    audioDevice().stopAll();
    // Neither of the two values the sound switch sets (0 and 1), so a volume check cannot pass on
    // a leftover value.
    audioDevice().setMasterVolume(0.3f);
  }
  // The body runs before the members are destroyed, so the global pointer to `store` is dropped
  // while the store still exists.
  ~SettingsPopupTest() override { setPrefs(nullptr); }

  Image* image(const char* name, SceneObject* parent) { return engine.createObject(name, parent)->addComponent<Image>(); }
  /// Builds the popup; it reads the stored states at its first start (the next frame).
  SettingsPopupController* makePopup() {
    SceneObject* o = engine.createObject("Settings");
    auto p = std::make_unique<SettingsPopupController>();
    // The images are assigned before the component is added, so they are in place by the time the
    // popup starts in the next frame.
    p->btnSound = image("SoundKnob", o);
    p->btnMusic = image("MusicKnob", o);
    p->shapeSound = image("SoundIcon", o);
    p->shapeMusic = image("MusicIcon", o);
    // Two different sprites, so that a test can tell from the icon alone which state was applied.
    p->shapeOn = SpriteKind::Speaker;
    p->shapeOff = SpriteKind::Cross;
    return static_cast<SettingsPopupController*>(o->addComponent(std::move(p)));
  }
  AudioManager* makeAudio() {
    auto m = std::make_unique<AudioManager>();
    auto clip = [](const char* name) {
      // The cast gives null if the registry's asset of that name is not an audio clip.
      return std::dynamic_pointer_cast<AudioClip>(TypeRegistry::instance().provideAsset(name));
    };
    // The order matters to callers: the theme is entry 0 and the coin entry 1, and the tests fetch
    // the players by index.
    m->sounds.push_back({"theme", clip("theme"), 0.75f, 1, true});
    m->sounds.push_back({"coin", clip("coin"), 0.75f, 1, false});
    return static_cast<AudioManager*>(engine.createObject("Audio")->addComponent(std::move(m)));
  }
  static float knobX(const Handle<Image>& knob) { return knob->object().localPosition().x; }
  void advance(float seconds) {
    // Adding 0.5 rounds to the nearest whole frame, so a float product just under a whole number
    // does not lose one: 0.3 s gives 6 frames, 0.1 s gives 2.
    for (int i = 0; i < static_cast<int>(seconds * 20 + 0.5f); ++i) engine.step(0.05f);
  }

  PrefsStore store;  // in memory: starts empty
  // Declared after the store and so destroyed before it.
  Engine engine;
};

TEST_F(SettingsPopupTest, StartPutsTheSwitchesIntoTheStoredStates) {
  struct Case {
    // Empty means the key is absent from the store, which is a different start from a stored 0.
    std::optional<int> music, sound;
    bool musicOn, soundOn;
    int musicStored, soundStored;
    float volume;
  };
  // The stored numbers run opposite to the flags: 0 is on and 1 is off. An absent key counts as
  // on, so the first row ends with both switches on, 0 stored for each and full volume.
  const Case cases[] = {
      {{}, {}, true, true, 0, 0, 1.0f},
      {{}, 1, true, false, 0, 1, 0.0f},
      {5, {}, false, true, 1, 0, 1.0f},  // any non-zero value reads as off and is stored as 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.musicStored << c.soundStored);
    // The store outlives each pass, so without this the second case would find the music key
    // written by the first.
    store.deleteAll();
    if (c.music) store.setInt("musicState", *c.music);
    if (c.sound) store.setInt("soundState", *c.sound);
    // Reset for each case, so the expected 0 or 1 has to come from this popup's start and not from
    // the one before.
    audioDevice().setMasterVolume(0.3f);
    SettingsPopupController* p = makePopup();
    engine.step(0.05f);
    EXPECT_EQ(p->isMusicOn, c.musicOn);
    EXPECT_EQ(p->isSoundOn, c.soundOn);
    // Checked after a single 0.05 s frame, so the start has to put the knob at its end directly
    // rather than slide it there.
    EXPECT_EQ(knobX(p->btnMusic), c.musicOn ? 45.0f : -45.0f);
    EXPECT_EQ(knobX(p->btnSound), c.soundOn ? 45.0f : -45.0f);
    EXPECT_EQ(p->shapeMusic->sprite(), c.musicOn ? SpriteKind::Speaker : SpriteKind::Cross);
    EXPECT_EQ(p->shapeSound->sprite(), c.soundOn ? SpriteKind::Speaker : SpriteKind::Cross);
    EXPECT_EQ(audioDevice().masterVolume(), c.volume);
    // The default of -1 tells a missing key from a stored 0: the popup must write its state back
    // even when nothing was stored.
    EXPECT_EQ(store.getInt("musicState", -1), c.musicStored);
    EXPECT_EQ(store.getInt("soundState", -1), c.soundStored);
    EXPECT_TRUE(p->canInteractMusic && p->canInteractSound);
    // The old popup goes, and a frame passes, before the next case clears the store and builds
    // another.
    engine.destroy(&p->object());
    engine.step(0.05f);
  }
}

TEST_F(SettingsPopupTest, ClickLocksItsOwnSwitchUntilTheKnobHasSlid) {
  SettingsPopupController* p = makePopup();
  engine.step(0.05f);
  p->soundInteract();
  advance(0.1f);
  // Had this press counted, the sound would be on again and the three checks below would fail.
  p->soundInteract();  // ignored: still sliding
  EXPECT_FALSE(p->isSoundOn);
  EXPECT_EQ(store.getInt("soundState", -1), 1);
  EXPECT_EQ(audioDevice().masterVolume(), 0.0f);

  p->musicInteract();  // the other switch is free
  EXPECT_FALSE(p->isMusicOn);
  EXPECT_EQ(store.getInt("musicState", -1), 1);

  // With the 0.1 s above this makes 0.3 s since the press, by which time the slide must be over
  // and the lock released.
  advance(0.2f);
  EXPECT_EQ(knobX(p->btnSound), -45.0f);
  EXPECT_TRUE(p->canInteractSound);
  p->soundInteract();
  EXPECT_TRUE(p->isSoundOn);
  // Read without a frame in between: the volume changes at the press, and only the knob takes
  // time.
  EXPECT_EQ(audioDevice().masterVolume(), 1.0f);
  advance(0.3f);
  EXPECT_EQ(knobX(p->btnSound), 45.0f);
}

TEST_F(SettingsPopupTest, MusicSwitchSilencesTheMusicOnlyAndSoundSwitchEverything) {
  AudioManager* audio = makeAudio();
  // Fetched before any frame has run, so the manager must have its players ready as soon as it has
  // been added.
  AudioPlayer* theme = audio->sounds[0].source.get();
  AudioPlayer* coin = audio->sounds[1].source.get();
  store.setInt("musicState", 1);
  SettingsPopupController* p = makePopup();
  engine.step(0.05f);
  EXPECT_TRUE(audio->isMusicMute) << "a stored off keeps the music off from the start";
  // No other Play("theme") follows in this test, so when the music is switched on below, the
  // switch itself has to get the theme playing.
  audio->Play("theme");  // the level's start-up request
  EXPECT_FALSE(theme->isPlaying());
  audio->Play("coin");
  EXPECT_TRUE(coin->isPlaying()) << "music off leaves the effects playing";

  p->musicInteract();
  EXPECT_FALSE(audio->isMusicMute);
  EXPECT_TRUE(theme->isPlaying());
  // Kept to compare with the voice after the next off and on: a different id shows that switching
  // off ended this voice.
  const VoiceId playing = theme->voice();
  // Waits out the slide, since a press during it would be ignored.
  advance(0.3f);

  p->musicInteract();
  EXPECT_TRUE(audio->isMusicMute);
  EXPECT_FALSE(theme->isPlaying());
  EXPECT_EQ(audioDevice().masterVolume(), 1.0f) << "music leaves the master volume alone";

  // Music already on and playing: applying "on" again must not restart it.
  advance(0.3f);
  p->musicInteract();
  const VoiceId restarted = theme->voice();
  // Sets a given state instead of toggling. The voice id must stay the same, as a restart would
  // give the theme a new one.
  p->musicInteract(true, 0);
  EXPECT_EQ(theme->voice(), restarted);
  EXPECT_NE(restarted, playing);

  // The sound switch is the master volume: it silences music and effects alike.
  p->soundInteract();
  EXPECT_EQ(audioDevice().masterVolume(), 0.0f);
  // The sound switch works through the device volume alone and leaves the manager's own mute flag
  // untouched.
  EXPECT_FALSE(audio->isMute);
}

TEST_F(SettingsPopupTest, OffReadsAsOffTheIconOnTheFreeSideAndTheTrackGreyed) {
  SettingsPopupController* p = makePopup();
  // The switch as the scene builds it: knob and icon inside a track with its own Image.
  SceneObject* track = engine.createObject("Track", &p->object());
  Image* trackImage = track->addComponent<Image>();
  // Moved under the track before the first frame, because the start already colours the track and
  // places the icon.
  p->btnSound->object().setParent(track);
  p->shapeSound->object().setParent(track);
  engine.step(0.05f);
  EXPECT_EQ(p->shapeSound->object().localPosition().x, -45.0f) << "on: the knob is right, the icon left";
  EXPECT_EQ(trackImage->color(), p->trackOn);
  EXPECT_EQ(p->shapeSound->color(), p->iconOn);

  p->soundInteract();
  // The icon jumps at the press itself, with no frame stepped, while the knob and the track colour
  // are checked only after the slide.
  EXPECT_EQ(p->shapeSound->object().localPosition().x, 45.0f) << "off: the icon moves out of the knob's way";
  EXPECT_EQ(p->shapeSound->color(), p->iconOff);
  advance(0.3f);
  EXPECT_EQ(knobX(p->btnSound), -45.0f);
  EXPECT_EQ(trackImage->color(), p->trackOff);
}

TEST_F(SettingsPopupTest, AStoredOffHoldsInAPopupThatStartsHiddenUntilItIsShown) {
  // The scene's layout of a hidden widget is applied when it is first shown; it must not
  // undo the state the popup put it in at start.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("settings_hidden_" + std::to_string(::getpid()) + ".json");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // scene is loaded. Knob and icon are authored in the "on" places (45 and -45), the opposite of
  // what the store will ask for. Both switches point at the same knob and icon.
  std::ofstream(file) << R"({"objects": [
    {"name": "Settings", "components": [{"type": "Canvas"}, {"type": "SettingsPopupController",
      "btnSound": "Panel/Track/Knob", "btnMusic": "Panel/Track/Knob", "shapeSound": "Panel/Track/State",
      "shapeMusic": "Panel/Track/State"}],
     "children": [{"name": "Panel", "active": false, "components": [{"type": "RectTransform"}], "children": [
       {"name": "Track", "components": [{"type": "Image"}], "children": [
         {"name": "Knob", "components": [{"type": "RectTransform", "anchoredPosition": [45, 0]}, {"type": "Image"}]},
         {"name": "State", "components": [{"type": "RectTransform", "anchoredPosition": [-45, 0]}, {"type": "Image"}]}]}]}]}]})";
  engine.setBuildList({{"popup", [file](Scene& scene, std::string* error) { return loadSceneFile(scene, file.string(), error); }}});
  // Both keys are set to off because the two switches share one knob; with different states they
  // would place it at opposite ends.
  store.setInt("soundState", 1);
  store.setInt("musicState", 1);
  engine.loadScene(0);
  engine.flushSceneLoads();
  engine.step(0.05f);
  engine.step(0.05f);
  // Removed before the first ASSERT, which would leave the test early and the file behind. The
  // scene has been loaded by now.
  std::filesystem::remove(file);
  ASSERT_EQ(store.getInt("soundState", -1), 1) << "the popup has started";
  SceneObject* panel = engine.activeScene()->find("/Settings/Panel");
  ASSERT_NE(panel, nullptr);
  panel->setActive(true);
  engine.step(0.05f);
  EXPECT_EQ(engine.activeScene()->find("/Settings/Panel/Track/Knob")->localPosition().x, -45.0f);
  EXPECT_EQ(engine.activeScene()->find("/Settings/Panel/Track/State")->localPosition().x, 45.0f);
}

TEST_F(SettingsPopupTest, WithoutQuitTheQuitButtonIsHiddenAndCloseMovesToTheMiddle) {
  struct Case {
    bool quitAvailable;
    bool quitShown;
    float closeX;
  };
  for (const Case& c : {Case{true, true, -180.0f}, Case{false, false, 0.0f}}) {
    SCOPED_TRACE(c.quitAvailable ? "quit available" : "no quit (a browser tab)");
    // Set before the frame in which the popup starts, since that is when the buttons are arranged.
    engine.setQuitAvailable(c.quitAvailable);
    SettingsPopupController* p = makePopup();
    // The popup is never handed these buttons, so the object names and their nesting under Panel
    // and Box are what it has to find them by.
    SceneObject* box = engine.createObject("Box", engine.createObject("Panel", &p->object()));
    auto button = [&](const char* name, float x) {
      auto* rt = engine.createObject(name, box)->addComponent<RectTransform>();
      rt->setAnchoredPosition({x, -280.0f});
      return rt;
    };
    RectTransform* close = button("Close", -180.0f);
    RectTransform* quit = button("Quit", 180.0f);
    engine.step(0.05f);
    EXPECT_EQ(quit->object().activeSelf(), c.quitShown);
    // With Quit gone, Close goes to x = 0, halfway between the two places at -180 and 180, and
    // keeps its height.
    EXPECT_FLOAT_EQ(close->anchoredPosition().x, c.closeX);
    EXPECT_FLOAT_EQ(close->anchoredPosition().y, -280.0f);
  }
}

TEST_F(SettingsPopupTest, TheButtonRowsFollowWhatTheGameOffersInAPopupThatStartsHidden) {
  // The popup as the scene has it: the panel hidden, Export and Import hidden until offered.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("settings_rows_" + std::to_string(::getpid()) + ".json");
  // Writes one button as scene JSON; all are 340 x 130, which the row spacing expected below
  // depends on.
  auto button = [](const char* name, float x, float y, bool active) {
    return std::string(R"({"name": ")") + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "components": [{"type": "RectTransform", "sizeDelta": [340, 130], "anchoredPosition": [)" +
           std::to_string(x) + ", " + std::to_string(y) + "]}]}";
  };
  std::ofstream(file) << R"({"objects": [
    {"name": "Settings", "components": [{"type": "Canvas"}, {"type": "SettingsPopupController"}],
     "children": [{"name": "Panel", "active": false, "components": [{"type": "RectTransform"}], "children": [
       {"name": "Box", "components": [{"type": "RectTransform", "sizeDelta": [860, 820]}], "children": [)"
                      << button("Export", -180, -180, false) << ", " << button("Import", 180, -180, false) << ", "
                      << button("Close", -180, -280, true) << ", " << button("Quit", 180, -280, true) << "]}]}]}]}";
  engine.setBuildList({{"popup", [file](Scene& scene, std::string* error) { return loadSceneFile(scene, file.string(), error); }}});
  struct Case {
    const char* what;
    bool quitAvailable;
    bool transferAvailable;
    glm::vec2 close;
  };
  // On the browser page Close drops from -280 to -315. The rows are authored 100 apart but the
  // buttons are 130 high, so with Export and Import shown they would overlap by 30; at 135 apart a
  // gap of 5 is left.
  for (const Case& c : {Case{"the desktop", true, false, {-180.0f, -280.0f}},
                        Case{"a browser page", false, true, {0.0f, -315.0f}},
                        Case{"no quit, no transfer", false, false, {0.0f, -280.0f}}}) {
    SCOPED_TRACE(c.what);
    std::vector<SaveTransfer> asked;
    engine.setQuitAvailable(c.quitAvailable);
    // The handler holds `asked` by reference, and that vector lives for one pass only. Each pass
    // installs its own handler, or none, before anything can call the old one.
    engine.setSaveTransfer(c.transferAvailable
                               ? std::function<void(SaveTransfer)>([&asked](SaveTransfer t) { asked.push_back(t); })
                               : nullptr);
    // Loads the scene afresh from the file in every pass, so the file has to stay until the loop
    // is done.
    engine.loadScene(0);
    engine.flushSceneLoads();
    engine.step(0.05f);
    engine.step(0.05f);
    Scene& scene = *engine.activeScene();
    scene.find("/Settings/Panel")->setActive(true);
    engine.step(0.05f);
    auto at = [&](const char* name) {
      return scene.find(std::string("/Settings/Panel/Box/") + name)->getComponent<RectTransform>()->anchoredPosition();
    };
    EXPECT_EQ(scene.find("/Settings/Panel/Box/Export")->activeSelf(), c.transferAvailable);
    EXPECT_EQ(scene.find("/Settings/Panel/Box/Import")->activeSelf(), c.transferAvailable);
    EXPECT_EQ(scene.find("/Settings/Panel/Box/Quit")->activeSelf(), c.quitAvailable);
    EXPECT_FLOAT_EQ(at("Close").x, c.close.x);
    EXPECT_FLOAT_EQ(at("Close").y, c.close.y);
    if (c.transferAvailable) {
      EXPECT_FLOAT_EQ(at("Export").y, -180.0f) << "the row Close has left";
    }

    auto* popup = scene.find("/Settings")->getComponent<SettingsPopupController>();
    // Import is pressed before Export so that the recorded order also shows each method sends its
    // own request. Without a handler both calls must simply do nothing.
    popup->ImportSave();
    popup->ExportSave();
    const std::vector<SaveTransfer> expected = c.transferAvailable
        ? std::vector<SaveTransfer>{SaveTransfer::Import, SaveTransfer::Export} : std::vector<SaveTransfer>{};
    EXPECT_EQ(asked, expected) << "a press reaches the page only where there is one";
  }
  engine.setSaveTransfer(nullptr);
  std::filesystem::remove(file);
}

TEST_F(SettingsPopupTest, QuitGameQuitsAtOnce) {
  // No frame is stepped, neither before the call nor after it, so the request must be made inside
  // the call.
  makePopup()->QuitGame();
  EXPECT_TRUE(engine.quitRequested());
}

TEST_F(SettingsPopupTest, QuitGameAfterDelayWaitsTwoSecondsOfGameTime) {
  SettingsPopupController* p = makePopup();
  p->startRoutine(p->QuitGameAfterDelay());
  // 39 frames of 0.05 s come to 1.95 s, just short of the delay; the one after the check completes
  // the 2 s.
  for (int i = 0; i < 39; ++i) engine.step(0.05f);
  EXPECT_FALSE(engine.quitRequested());
  engine.step(0.05f);
  EXPECT_TRUE(engine.quitRequested());
}

}  // namespace
}  // namespace fc
