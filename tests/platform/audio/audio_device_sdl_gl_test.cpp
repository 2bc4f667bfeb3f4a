// The SDL_mixer device on SDL's dummy output (built with the other backend tests). A clip it
// keeps only as its pitch-1 chunk must still give the same samples at every pitch.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/audio_device.h"

namespace fc {
namespace {

// The values a mixer channel is playing, as 16-bit samples.
std::vector<int16_t> playingSamples(int channel) {
  const Mix_Chunk* chunk = Mix_GetChunk(channel);
  if (!chunk) return {};
  std::vector<int16_t> values(chunk->alen / sizeof(int16_t));
  std::memcpy(values.data(), chunk->abuf, values.size() * sizeof(int16_t));
  return values;
}

TEST(SdlAudioDevice, AClipKeptAsItsChunkPlaysTheSameSamplesAtEveryPitch) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string warning;
  std::unique_ptr<AudioDevice> device = openSdlAudio(&warning);
  if (!warning.empty()) GTEST_SKIP() << warning;
  int rate = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
  if (format != AUDIO_S16SYS) GTEST_SKIP() << "the dummy output is not 16-bit";

  // A mono clip, and a clip with as many channels as the mix.
  for (const int clipChannels : {1, channels}) {
    SCOPED_TRACE("clip channels " + std::to_string(clipChannels));
    AudioClipData clip;
    clip.name = "varied";
    clip.sampleRate = rate;
    clip.channels = clipChannels;
    constexpr int kFrames = 1000;
    for (int i = 0; i < kFrames * clipChannels; ++i) clip.samples.push_back(static_cast<int16_t>(i * 7919 % 65536 - 32768));
    const ClipHandle handle = device->load(clip);
    ASSERT_TRUE(handle);

    // Pitch 1 first (the chunk made at load), then an octave up: every second frame.
    for (const float pitch : {1.0f, 2.0f}) {
      SCOPED_TRACE("pitch " + std::to_string(pitch));
      const VoiceId voice = device->play(handle, 1.0f, pitch, true);
      ASSERT_TRUE(voice);
      const int step = static_cast<int>(pitch);
      std::vector<int16_t> expected;
      for (int f = 0; f < kFrames; f += step)
        for (int c = 0; c < channels; ++c)
          expected.push_back(clip.samples[f * clipChannels + (clipChannels == channels ? c : 0)]);
      // After stopAll() the voice is the only one playing.
      bool found = false;
      for (int ch = 0; ch < Mix_AllocateChannels(-1) && !found; ++ch)
        if (Mix_Playing(ch) && playingSamples(ch).size() == expected.size()) {
          found = true;
          EXPECT_EQ(playingSamples(ch), expected);
        }
      EXPECT_TRUE(found);
      device->stop(voice);
      device->stopAll();
    }
  }
}

}  // namespace
}  // namespace fc
