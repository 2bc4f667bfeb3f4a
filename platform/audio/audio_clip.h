#pragma once
// A sound held in memory as signed 16-bit PCM, ready to hand to an AudioDevice.
//
// Samples are interleaved when channels is 2. The game makes its clips in code (see
// clip_synth.h) and never reads sound files, so this is the only clip format there is.
#include <cstdint>
#include <string>
#include <vector>

namespace fc {

struct AudioClipData {
  std::string name;
  int sampleRate = 44100;        ///< frames per second, 8000..192000
  int channels = 1;              ///< 1 (mono) or 2 (interleaved stereo)
  bool loopable = false;         ///< the end joins the start without a click, so it may loop
  std::vector<int16_t> samples;  ///< frames × channels values

  /// Frames per channel; 0 for a clip with a bad channel count.
  std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  /// Play time at pitch 1, in seconds; 0 for a clip with a bad rate or channel count.
  float lengthSeconds() const {
    return sampleRate > 0 ? static_cast<float>(static_cast<double>(frames()) / sampleRate) : 0.0f;
  }
};

}  // namespace fc
