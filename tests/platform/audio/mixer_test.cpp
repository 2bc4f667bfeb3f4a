/*
 * Feeds short clips with known samples to a Mixer and compares what it writes, sample by sample. A
 * clip is added for a handle, the handle is played for a voice id, and the id then controls that
 * voice until it ends or is stopped. Time passes only when a test asks for frames, so no sound
 * device is needed and each result can be worked out by hand. Each case builds its own Mixer, so
 * voices and handles do not carry over.
 */
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace fc {
namespace {

constexpr int kRate = 44100;

AudioClipData clipOf(std::initializer_list<int16_t> samples, int channels = 1, int rate = kRate) {
  AudioClipData c;
  c.name = "test";
  c.sampleRate = rate;
  c.channels = channels;
  c.samples = samples;
  return c;
}

// One sample per frame, since clipOf makes a mono clip by default.
AudioClipData constant(int16_t value, int frames) {
  AudioClipData c = clipOf({});
  c.samples.assign(static_cast<std::size_t>(frames), value);
  return c;
}

// The buffer starts at -1, not 0, so a sample the mixer failed to write shows up where silence is
// expected. A frame holds one sample per output channel, so stereo output gives twice as many
// values as frames.
std::vector<int16_t> mixed(Mixer& m, int frames) {
  std::vector<int16_t> out(static_cast<std::size_t>(frames * m.channels()), -1);
  m.mix(out.data(), frames);
  return out;
}

std::vector<int16_t> repeat(int16_t value, int count) { return std::vector<int16_t>(static_cast<std::size_t>(count), value); }

TEST(Mixer, LevelsAreTheClipTimesVoiceAndMasterVolumeSummedOverVoices) {
  struct Case {
    const char* what;
    std::vector<float> voiceVolumes;
    float master;
    int16_t expected;
  };
  const Case cases[] = {
      {"one voice at full", {1.0f}, 1.0f, 1000},
      {"voice volume", {0.5f}, 1.0f, 500},
      {"master volume", {1.0f}, 0.25f, 250},
      {"both", {0.5f}, 0.5f, 250},
      {"two voices add", {1.0f, 0.5f}, 1.0f, 1500},
      {"master 0 is silence", {1.0f, 1.0f}, 0.0f, 0},
      {"volume above 1 is clamped", {3.0f}, 1.0f, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mixer m(kRate, 1);
    const ClipHandle clip = m.add(constant(1000, 64));
    // The clip has 64 frames and 300 are mixed, so the voices must loop to hold their level
    // throughout.
    for (float v : c.voiceVolumes) ASSERT_TRUE(m.play(clip, v, 1.0f, true));
    // Set after the voices have started, so the master volume must also reach voices that are
    // already playing. For two voices at 1.0 and 0.5 the sum is 1000 + 500 = 1500.
    m.setMasterVolume(c.master);
    EXPECT_EQ(mixed(m, 300), repeat(c.expected, 300));  // across a block boundary
  }
}

TEST(Mixer, NothingPlayingWritesSilenceAndALoudSumSaturates) {
  Mixer m(kRate, 1);
  EXPECT_EQ(mixed(m, 10), repeat(0, 10));
  const ClipHandle loud = m.add(clipOf({30000, -30000, 20000}));
  m.play(loud, 1, 1, false);
  m.play(loud, 1, 1, false);
  // The doubled samples are 60000, -60000 and 40000, beyond 16 bits, and must stop at the limits
  // instead of wrapping round. The fourth frame is past the end of both voices.
  EXPECT_EQ(mixed(m, 4), (std::vector<int16_t>{32767, -32768, 32767, 0}));
}

TEST(Mixer, AOneShotEndsAfterItsLastFrameAndALoopWrapsWithoutAGap) {
  Mixer m(kRate, 1);
  const ClipHandle clip = m.add(clipOf({10, 20, 30}));
  const VoiceId once = m.play(clip, 1, 1, false);
  const VoiceId looped = m.play(clip, 0.1f, 1, true);
  // The loop at volume 0.1 adds 1, 2, 3 to the one-shot's 10, 20, 30, then goes on alone from its
  // first frame.
  EXPECT_EQ(mixed(m, 8), (std::vector<int16_t>{11, 22, 33, 1, 2, 3, 1, 2}));
  EXPECT_FALSE(m.playing(once));
  EXPECT_TRUE(m.playing(looped));
  EXPECT_EQ(m.busyVoices(), 1);
}

// Each output frame moves the read position by pitch times clip rate over output rate, and a
// position between two frames blends them. At a step of 0.5, position 3.5 lies past the last
// sample: a one-shot gives 300 there, while a loop blends 300 with the first sample, 0, and gives
// 150.
TEST(Mixer, PitchAndTheClipsRateResampleBetweenFrames) {
  struct Case {
    const char* what;
    int clipRate;
    float pitch;
    bool loop;
    std::vector<int16_t> expected;
  };
  const Case cases[] = {
      {"an octave up reads every second frame", kRate, 2.0f, false, {0, 200, 0, 0}},
      {"an octave down goes between frames", kRate, 0.5f, false, {0, 50, 100, 150, 200, 250}},
      {"half the output rate plays as an octave down", kRate / 2, 1.0f, false, {0, 50, 100, 150, 200, 250}},
      {"a one-shot holds its last frame", kRate, 0.5f, false, {0, 50, 100, 150, 200, 250, 300, 300, 0}},
      {"a loop reads across its seam", kRate * 2, 0.25f, true, {0, 50, 100, 150, 200, 250, 300, 150, 0}},
      {"pitch 0 is clamped to a quarter", kRate, 0.0f, false, {0, 25, 50, 75, 100}},
      {"NaN pitch plays at 1", kRate, std::numeric_limits<float>::quiet_NaN(), false, {0, 100, 200, 300, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mixer m(kRate, 1);
    const ClipHandle clip = m.add(clipOf({0, 100, 200, 300}, 1, c.clipRate));
    m.play(clip, 1, c.pitch, c.loop);
    EXPECT_EQ(mixed(m, static_cast<int>(c.expected.size())), c.expected);
  }
}

// Samples are interleaved, left then right. Into mono, each pair is averaged: (100 - 200) / 2 =
// -50 and (300 + 400) / 2 = 350.
TEST(Mixer, StereoClipsAndOutputs) {
  struct Case {
    const char* what;
    int clipChannels, outChannels;
    std::vector<int16_t> expected;
  };
  const Case cases[] = {
      {"mono into stereo sounds in both", 1, 2, {100, 100, -200, -200}},
      {"stereo into stereo keeps its sides", 2, 2, {100, -200, 300, 400}},
      {"stereo into mono takes the middle", 2, 1, {-50, 350}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mixer m(kRate, c.outChannels);
    const ClipHandle clip = m.add(c.clipChannels == 1 ? clipOf({100, -200}) : clipOf({100, -200, 300, 400}, 2));
    m.play(clip, 1, 1, false);
    EXPECT_EQ(mixed(m, 2), c.expected);
  }
}

TEST(Mixer, AStoppedVoiceFadesOutOnItsSlotWhileItsIdIsGoneAtOnce) {
  Mixer m(kRate, 1);
  const ClipHandle clip = m.add(constant(1000, 100));
  const VoiceId v = m.play(clip, 1, 1, true);
  mixed(m, 3);
  m.stop(v, 4);
  EXPECT_FALSE(m.playing(v));
  m.setVolume(v, 0.0f);  // a stopped id controls nothing, not even its own fade
  // The fading voice still takes up a slot although playing() already denies it.
  EXPECT_EQ(m.busyVoices(), 1);
  // A fade over 4 frames drops by a quarter each frame and begins at full level, so the first
  // frame after the stop is still 1000.
  EXPECT_EQ(mixed(m, 6), (std::vector<int16_t>{1000, 750, 500, 250, 0, 0}));
  EXPECT_EQ(m.busyVoices(), 0);

  // A paused voice is silent already: it is cut, not faded.
  const VoiceId paused = m.play(clip, 1, 1, true);
  m.setPaused(paused, true);
  m.stop(paused, 4);
  EXPECT_EQ(m.busyVoices(), 0);
}

TEST(Mixer, APausedVoiceHoldsItsPlaceAndGoesOnFromThereOnResume) {
  Mixer m(kRate, 1);
  const ClipHandle clip = m.add(clipOf({1, 2, 3, 4, 5}));
  const VoiceId v = m.play(clip, 1, 1, false);
  EXPECT_EQ(mixed(m, 2), (std::vector<int16_t>{1, 2}));
  m.setPaused(v, true);
  EXPECT_EQ(mixed(m, 3), repeat(0, 3));
  EXPECT_TRUE(m.playing(v)) << "a paused voice still counts as playing";
  m.setPaused(v, false);
  // Three frames were mixed during the pause, yet the clip resumes at its third sample.
  EXPECT_EQ(mixed(m, 4), (std::vector<int16_t>{3, 4, 5, 0}));
}

TEST(Mixer, ASilencedMixKeepsTime) {
  // The Sound switch sets the master volume to 0 and back: the music goes on from where it
  // would be, not from where it was silenced.
  Mixer m(kRate, 1);
  const ClipHandle clip = m.add(clipOf({1, 2, 3, 4, 5, 6}));
  m.play(clip, 1, 1, true);
  m.setMasterVolume(0);
  EXPECT_EQ(mixed(m, 3), repeat(0, 3));
  m.setMasterVolume(1);
  // Unlike a pause, the three silent frames used up samples 1 to 3, so the loop resumes at 4 and
  // wraps to 1.
  EXPECT_EQ(mixed(m, 4), (std::vector<int16_t>{4, 5, 6, 1}));
}

TEST(Mixer, SlotsAreReusedOnceFreeButIdsNeverAre) {
  Mixer m(kRate, 1);
  const ClipHandle shortClip = m.add(clipOf({7}));
  const ClipHandle longClip = m.add(constant(1, 1000));
  std::vector<VoiceId> voices{m.play(shortClip, 1, 1, false)};
  // The short clip takes the first voice and long ones fill the rest, so one mixed frame frees
  // exactly one slot.
  for (int i = 1; i < kMaxVoices; ++i) voices.push_back(m.play(longClip, 1, 1, false));
  for (VoiceId v : voices) ASSERT_TRUE(v);
  EXPECT_FALSE(m.play(longClip, 1, 1, false)) << "every slot is busy";

  mixed(m, 1);  // the one-frame clip ends and frees its slot
  const VoiceId again = m.play(shortClip, 1, 1, false);
  ASSERT_TRUE(again);
  // The new voice can only sit in the slot just freed, yet its id must differ from the old one, or
  // a caller still holding that id would control the wrong sound.
  for (VoiceId v : voices) EXPECT_NE(again, v);
  EXPECT_FALSE(m.playing(voices[0]));

  m.stopAll();
  // No frame is mixed in between, so stopAll has to free the slots at once, without a fade.
  EXPECT_EQ(m.busyVoices(), 0);
  EXPECT_TRUE(m.play(longClip, 1, 1, false)) << "stopAll frees every slot";
}

TEST(Mixer, AClipRemovedWhileItPlaysPlaysOnToItsEnd) {
  Mixer m(kRate, 1);
  const ClipHandle clip = m.add(clipOf({5, 6, 7}));
  const VoiceId v = m.play(clip, 1, 1, false);
  // Removal closes the handle to new voices only; the voice already playing still reads the
  // samples until its end.
  m.remove(clip);
  EXPECT_FALSE(m.play(clip, 1, 1, false)) << "the handle plays nothing once removed";
  EXPECT_TRUE(m.playing(v));
  EXPECT_EQ(mixed(m, 4), (std::vector<int16_t>{5, 6, 7, 0}));
  m.collect();  // the samples go now (under ASan a read of them after this would be caught)
  EXPECT_EQ(mixed(m, 2), repeat(0, 2));
  // Neither an empty handle nor a number that names no clip may start a voice.
  EXPECT_FALSE(m.play(ClipHandle{}, 1, 1, false));
  EXPECT_FALSE(m.play(ClipHandle{99}, 1, 1, false));
}

}  // namespace
}  // namespace fc
