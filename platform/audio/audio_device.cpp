/*
 * Checks and clamps shared by audio devices, plus a silent device that tracks voices by time
 * alone. Loading stores a length in seconds, play() turns it into a countdown, and advance() runs
 * the countdown and drops finished voices. A voice exists exactly as long as its entry in voices_,
 * so stopping one is just erasing it.
 */
#include "platform/audio/audio_device.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/time.h"

namespace fc {

AudioDevice::~AudioDevice() = default;

std::string clipProblem(const AudioClipData& clip) {
  if (clip.channels != 1 && clip.channels != 2) {
    return "has " + std::to_string(clip.channels) + " channels; expected 1 or 2";
  }
  if (clip.sampleRate < 8000 || clip.sampleRate > 192000) {
    return "has sample rate " + std::to_string(clip.sampleRate) + "; expected 8000..192000 Hz";
  }
  if (clip.samples.empty()) return "has no samples; expected at least one frame";
  // The channel count was checked above, so this cannot divide by zero. Mono always passes; 5
  // samples in 2 channels do not.
  if (clip.samples.size() % static_cast<std::size_t>(clip.channels) != 0) {
    return "has " + std::to_string(clip.samples.size()) + " samples; expected a whole number of stereo frames";
  }
  return {};
}

// NaN needs its own test because std::clamp would hand it back unchanged.
float clampVolume(float volume) { return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

float clampPitch(float pitch) { return std::isnan(pitch) ? 1.0f : std::clamp(pitch, kMinPitch, kMaxPitch); }

ClipHandle AudioDevice::loadLength(const std::string&, double) { return {}; }

ClipHandle NullAudioDevice::load(const AudioClipData& clip) {
  if (const std::string problem = clipProblem(clip); !problem.empty()) {
    log::warn("audio: clip '" + clip.name + "' " + problem);
    return {};
  }
  return loadLength(clip.name, static_cast<double>(clip.frames()) / clip.sampleRate);
}

ClipHandle NullAudioDevice::loadLength(const std::string& name, double seconds) {
  // Written as a negation so that NaN is refused as well.
  if (!(seconds > 0)) {
    log::warn("audio: clip '" + name + "' has no length; expected more than 0 s");
    return {};
  }
  clipSeconds_.push_back(seconds);
  // The size after the push is the handle: the first clip gets 1, which leaves 0 to mean no clip.
  return ClipHandle{static_cast<uint32_t>(clipSeconds_.size())};
}

VoiceId NullAudioDevice::play(ClipHandle clip, float volume, float pitch, bool loop) {
  if (!clip) return {};
  assert(clip.value <= clipSeconds_.size() &&
         "NullAudioDevice::play: this ClipHandle came from another device; load the clip on the device that plays it");
  if (voices_.size() >= static_cast<std::size_t>(kMaxVoices)) {
    if (!warnedFull_) log::warn("audio: all " + std::to_string(kMaxVoices) + " voices busy; sound dropped");
    // Holds back further warnings until a play succeeds, so a burst of refused sounds logs one
    // line.
    warnedFull_ = true;
    return {};
  }
  warnedFull_ = false;
  const VoiceId id{nextVoice_++};
  // Pitch is applied once, here: a 2 s clip at pitch 4 gets 0.5 s, and at pitch 9, clamped to 4,
  // the same.
  voices_[id.value] = Voice{clipSeconds_[clip.value - 1] / clampPitch(pitch), clampVolume(volume), loop, false};
  return id;
}

void NullAudioDevice::stop(VoiceId voice) { voices_.erase(voice.value); }

bool NullAudioDevice::playing(VoiceId voice) const { return voices_.count(voice.value) != 0; }

void NullAudioDevice::setVoiceVolume(VoiceId voice, float volume) {
  if (auto it = voices_.find(voice.value); it != voices_.end()) it->second.volume = clampVolume(volume);
}

void NullAudioDevice::setVoicePaused(VoiceId voice, bool paused) {
  if (auto it = voices_.find(voice.value); it != voices_.end()) it->second.paused = paused;
}

float NullAudioDevice::voiceVolume(VoiceId voice) const {
  auto it = voices_.find(voice.value);
  return it == voices_.end() ? 0.0f : it->second.volume;
}

void NullAudioDevice::setMasterVolume(float volume) { master_ = clampVolume(volume); }

void NullAudioDevice::advance(double seconds) {
  if (!(seconds > 0)) return;  // also skips NaN
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    // Looping voices never count down, so they last until stop() or stopAll(); paused ones keep
    // their remaining time.
    if (!v.loop && !v.paused) v.remaining -= seconds;
    // The slack lets a 0.25 s clip end on frame 15 at 60 fps despite rounding in the sum.
    if (!v.loop && v.remaining <= kTimeEpsilon) {
      // erase() returns the next entry; advancing the erased iterator would be invalid.
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace fc
