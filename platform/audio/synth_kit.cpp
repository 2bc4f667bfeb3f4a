/*
 * Last steps from float samples to a clip: fadeEdges() shapes the ends in place, and finishClip()
 * measures the loudest sample, scales and rounds.
 */
#include "platform/audio/synth_kit.h"

#include <algorithm>

namespace fc::synth {

void fadeEdges(std::vector<float>& samples, double fadeIn, double fadeOut) {
  const std::size_t n = samples.size();
  // Capped at the buffer size so a long fade stays in bounds; a zero-length fade skips its loop
  // and its division.
  const std::size_t in = std::min(n, framesFor(fadeIn));
  const std::size_t out = std::min(n, framesFor(fadeOut));
  for (std::size_t i = 0; i < in; ++i) samples[i] *= static_cast<float>(i) / static_cast<float>(in);
  // The last sample lands exactly on zero so a one-shot never ends on a step.
  for (std::size_t i = 0; i < out; ++i) samples[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

AudioClipData finishClip(std::string name, std::vector<float> samples, float peak, bool loopable) {
  float loudest = 0.0f;
  for (float s : samples) loudest = std::max(loudest, std::fabs(s));
  // Loudest 2.0 with peak 0.5 gives scale 0.25, so that sample becomes 16383.5 and rounds to
  // 16384.
  const float scale = loudest > 0.0f ? peak / loudest : 0.0f;

  AudioClipData clip;
  clip.name = std::move(name);
  clip.sampleRate = kRate;
  clip.channels = 1;
  clip.loopable = loopable;
  clip.samples.resize(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const float v = std::clamp(samples[i] * scale * 32767.0f, -32767.0f, 32767.0f);
    clip.samples[i] = static_cast<int16_t>(std::lround(v));
  }
  return clip;
}

}  // namespace fc::synth
