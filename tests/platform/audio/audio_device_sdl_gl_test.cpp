// The sound output on SDL's "disk" driver, which writes what the callback mixed to a file at
// the card's pace (built with the other backend tests, which link SDL).
#include <SDL.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/audio_device.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

std::vector<int16_t> samplesIn(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> values(bytes.size() / sizeof(int16_t));
  std::memcpy(values.data(), bytes.data(), values.size() * sizeof(int16_t));
  return values;
}

// Plays a constant clip of `value` on a newly opened device for a while, then drops the device.
void playConstant(int16_t value) {
  std::string warning;
  std::unique_ptr<AudioDevice> device = openSdlAudio(&warning);
  ASSERT_TRUE(warning.empty()) << warning;
  ASSERT_TRUE(device->available());
  AudioClipData clip;
  clip.name = "constant";
  clip.samples.assign(4410, value);
  const VoiceId voice = device->play(device->load(clip), 1.0f, 1.0f, true);
  ASSERT_TRUE(voice);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_TRUE(device->playing(voice));
}

// The output outlives its device (closing it would wait on SDL's audio thread), so a second
// device in the same process must take it over: its clips sound, the first one's are gone.
TEST(SdlAudioDevice, ASecondDeviceInTheProcessSoundsOnTheKeptOutput) {
  const fs::path file = fs::temp_directory_path() / ("fc_disk_audio_" + std::to_string(::getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  playConstant(1000);
  // Closing the output or shutting SDL's audio down would make the caller wait on SDL's
  // audio thread (about 50 ms at a quit); the device going away leaves both to the process.
  EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(2), SDL_AUDIO_PAUSED) << "the first output SDL opens has id 2";
  playConstant(-2000);
  // The last buffers reach the file a buffer's time after they are mixed.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::vector<int16_t> written = samplesIn(file);
  fs::remove(file);

  int first = 0, second = 0, other = 0;
  bool secondSeen = false, firstAfterSecond = false;
  for (int16_t v : written) {
    if (v == 1000) {
      ++first;
      firstAfterSecond = firstAfterSecond || secondSeen;
    } else if (v == -2000) {
      ++second;
      secondSeen = true;
    } else if (v != 0) {
      ++other;
    }
  }
  // About 0.15 s each at 44.1 kHz mono; the pause between them is silence.
  EXPECT_GT(first, 2000);
  EXPECT_GT(second, 2000);
  EXPECT_EQ(other, 0) << "the mix is the clip's value or silence, never a blend of stale samples";
  EXPECT_FALSE(firstAfterSecond) << "the first device's voice must not sound on the second";
}

}  // namespace
}  // namespace fc
