/*
 * Checks the silent NullAudioDevice by moving its clock by hand: tests play a clip, call advance()
 * with seconds and ask whether the voice is still there, so no sound hardware or real waiting is
 * involved. The fixture loads a one-second clip before each test, which makes expected end times
 * easy to work out. Small helpers build clips of a chosen length and turn a voice's life into a
 * frame count. Log echo is off while a test runs, and tests that care about warnings count them
 * through a LogCapture.
 */
#include "platform/audio/audio_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/log.h"

namespace fc {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Length is rounded to whole frames and then multiplied by channels: 0.1 s at 22050 Hz in stereo
// gives 2205 frames and 4410 samples. Zero seconds, zero rate or zero channels each give an empty
// sample list.
AudioClipData clipOf(double seconds, int rate = 44100, int channels = 1) {
  AudioClipData c;
  c.name = "test";
  c.sampleRate = rate;
  c.channels = channels;
  c.samples.assign(static_cast<std::size_t>(std::lround(seconds * rate)) * static_cast<std::size_t>(channels), 100);
  return c;
}

// Advances whole 60 fps frames and returns how many passed before the voice ended (-1: never).
int framesUntilEnd(NullAudioDevice& dev, VoiceId v, int limit) {
  // The check comes after the step, so a voice that is not playing to begin with yields 1, not 0.
  for (int frame = 1; frame <= limit; ++frame) {
    dev.advance(kFrame);
    if (!dev.playing(v)) return frame;
  }
  return -1;
}

class NullDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setEcho(false);
    oneSecond_ = dev_.load(clipOf(1.0));
    // A fatal failure here makes gtest skip the test body, so tests can rely on a valid handle.
    ASSERT_TRUE(oneSecond_);
  }
  void TearDown() override { log::setEcho(true); }
  NullAudioDevice dev_;
  ClipHandle oneSecond_;
};

TEST_F(NullDevice, IsNeverAvailable) { EXPECT_FALSE(dev_.available()); }

TEST_F(NullDevice, RejectsUnplayableClipsWithOneWarningEach) {
  struct Case {
    const char* what;
    AudioClipData clip;
    const char* fragment;
  };
  AudioClipData empty = clipOf(0);
  AudioClipData ragged = clipOf(0.1, 44100, 2);
  // 4410 stereo frames are 8820 samples; dropping one leaves 8819, which two channels cannot share
  // evenly.
  ragged.samples.pop_back();
  // The zero-channel and zero-rate clips have no samples either, yet their warning must name the
  // channels or the rate. These rows therefore also fix which reason is reported when several
  // apply.
  const Case cases[] = {
      {"no samples", empty, "no samples"},
      {"zero channels", clipOf(0.1, 44100, 0), "channels"},
      {"three channels", clipOf(0.1, 44100, 3), "channels"},
      {"rate zero", clipOf(0.1, 0), "sample rate"},
      {"rate too high", clipOf(0.001, 1000000), "sample rate"},
      {"half a stereo frame", ragged, "stereo frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each case, so the count of one below covers this load alone.
    LogCapture log;
    EXPECT_FALSE(dev_.load(c.clip));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.containsWarning("'test'"));
    EXPECT_TRUE(log.containsWarning(c.fragment));
  }
  EXPECT_TRUE(dev_.load(clipOf(0.1, 22050, 2))) << "stereo at another rate is fine";
}

TEST_F(NullDevice, PlayStopAndStaleIds) {
  const VoiceId a = dev_.play(oneSecond_, 1, 1, false);
  const VoiceId b = dev_.play(oneSecond_, 1, 1, true);
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_NE(a, b);
  EXPECT_TRUE(dev_.playing(a));
  EXPECT_TRUE(dev_.playing(b));

  dev_.stop(a);
  EXPECT_FALSE(dev_.playing(a));
  EXPECT_TRUE(dev_.playing(b)) << "stopping one voice leaves the others";
  dev_.stop(a);  // twice is harmless
  // Nothing is asserted about this call or the next; an empty or ended id just has to be accepted.
  dev_.stop(VoiceId{});
  dev_.setVoiceVolume(a, 0.5f);

  const VoiceId c = dev_.play(oneSecond_, 1, 1, false);
  EXPECT_NE(c, a) << "ids are not reused, so a stale id never controls a new voice";
  EXPECT_FALSE(dev_.playing(a));

  dev_.stopAll();
  EXPECT_FALSE(dev_.playing(b));
  EXPECT_FALSE(dev_.playing(c));
  EXPECT_EQ(dev_.activeVoices(), 0);
}

TEST_F(NullDevice, EmptyClipHandlePlaysNothingQuietly) {
  LogCapture log;
  EXPECT_FALSE(dev_.play(ClipHandle{}, 1, 1, false));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(NullDevice, OneShotEndsAfterItsLengthOverPitch) {
  struct Case {
    float pitch;
    int lastFrame;  // 60 fps frame on which the voice is gone
  };
  // The one-second clip lasts 1 / pitch seconds: pitch 2 gives 0.5 s or 30 frames, the upper clamp
  // 4 gives 0.25 s or 15 frames, and the lower clamp 0.25 gives 4 s or 240 frames.
  const Case cases[] = {
      {1.0f, 60}, {2.0f, 30}, {0.5f, 120},
      {100.0f, 15},   // clamped to 4
      {0.0f, 240},    // clamped to 0.25
      {-3.0f, 240},
      {kNaN, 60},     // treated as 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    const VoiceId v = dev_.play(oneSecond_, 1, c.pitch, false);
    EXPECT_EQ(framesUntilEnd(dev_, v, 1000), c.lastFrame);
  }
}

TEST_F(NullDevice, LoopingVoicePlaysUntilStopped) {
  const VoiceId v = dev_.play(oneSecond_, 1, 2, true);
  // One minute of frames at double speed is 120 passes through the clip.
  EXPECT_EQ(framesUntilEnd(dev_, v, 60 * 60), -1);
  dev_.stop(v);
  EXPECT_FALSE(dev_.playing(v));
}

TEST_F(NullDevice, PausedVoiceKeepsItsPlaceAndOddStepsAreIgnored) {
  const VoiceId v = dev_.play(oneSecond_, 1, 1, false);
  // Uses up three quarters of the clip. After the pause, 0.2 s brings it to 0.95 and 0.05 s to the
  // end, so a paused, negative or NaN step that counted would shift the end and fail one of the
  // last two checks.
  dev_.advance(0.75);
  dev_.setVoicePaused(v, true);
  dev_.advance(10.0);
  EXPECT_TRUE(dev_.playing(v)) << "a paused voice still counts as playing";
  dev_.advance(-5.0);
  dev_.advance(std::nan(""));
  dev_.setVoicePaused(v, false);
  dev_.advance(0.2);
  EXPECT_TRUE(dev_.playing(v));
  dev_.advance(0.05);
  EXPECT_FALSE(dev_.playing(v));
}

TEST_F(NullDevice, VolumesAreClampedToZeroOne) {
  struct Case {
    float in, out;
  };
  // NaN becomes silence here, whereas a NaN pitch falls back to the normal speed of 1.
  const Case cases[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {kNaN, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
  EXPECT_EQ(dev_.masterVolume(), 1.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    dev_.setMasterVolume(c.in);
    EXPECT_EQ(dev_.masterVolume(), c.out);
    const VoiceId v = dev_.play(oneSecond_, c.in, 1, false);
    // The master volume holds the same value at this point, so a voice at 0.5 must read 0.5 and
    // not the product 0.25.
    EXPECT_EQ(dev_.voiceVolume(v), c.out);
    // Moves the volume away first; the voice already has the expected value from play(), so a
    // setter that did nothing would otherwise pass.
    dev_.setVoiceVolume(v, 0.25f);
    dev_.setVoiceVolume(v, c.in);
    EXPECT_EQ(dev_.voiceVolume(v), c.out);
  }
}

TEST_F(NullDevice, RefusesVoicesBeyondTheLimitWithOneWarning) {
  std::vector<VoiceId> voices;
  for (int i = 0; i < kMaxVoices; ++i) voices.push_back(dev_.play(oneSecond_, 1, 1, true));
  for (VoiceId v : voices) ASSERT_TRUE(v);

  LogCapture log;
  EXPECT_FALSE(dev_.play(oneSecond_, 1, 1, false));
  EXPECT_FALSE(dev_.play(oneSecond_, 1, 1, false));
  EXPECT_EQ(log.count("voices busy"), 1) << "a burst of refusals logs once";

  // One freed voice makes room for exactly one more, so the second play below is refused again.
  dev_.stop(voices[3]);
  EXPECT_TRUE(dev_.play(oneSecond_, 1, 1, false)) << "a freed voice can be used again";
  EXPECT_FALSE(dev_.play(oneSecond_, 1, 1, false));
  EXPECT_EQ(log.count("voices busy"), 2) << "a new burst after a success logs again";
}

}  // namespace
}  // namespace fc
