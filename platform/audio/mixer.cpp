/*
 * Plays in-memory clips through a fixed set of voice slots and sums them into saturated 16-bit
 * output. A slot goes from Free to Playing, perhaps through Fading, to Ended, and collect() or the
 * next play() on it makes it usable again. Callers hold ids, not slots, so a call with the id of a
 * stopped or finished voice finds nothing and does nothing. Clips are shared between the table and
 * the voices, which lets a clip leave the table while it still sounds.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace fc {
namespace {

constexpr int kBlockFrames = 256;  // mixed in blocks so the sum lives on the stack

// The range checks come before the cast because converting an out-of-range float to int16_t is
// undefined.
int16_t saturate(float v) {
  const float r = std::nearbyint(v);
  if (r >= 32767.0f) return 32767;
  if (r <= -32768.0f) return -32768;
  return static_cast<int16_t>(r);
}

}  // namespace

Mixer::Mixer(int rate, int channels) : rate_(rate), channels_(channels) {
  assert(rate > 0 && (channels == 1 || channels == 2));
}

ClipHandle Mixer::add(AudioClipData clip) {
  assert(clipProblem(clip).empty() && "Mixer::add: check the clip with clipProblem first");
  auto kept = std::make_shared<Clip>();
  kept->rate = clip.sampleRate;
  kept->channels = clip.channels;
  kept->frames = clip.frames();
  kept->samples = std::move(clip.samples);
  clips_.push_back(std::move(kept));
  // The size after the push is the index plus one, so the first clip gets handle 1 and 0 stays
  // free for the empty handle.
  return ClipHandle{static_cast<uint32_t>(clips_.size())};
}

void Mixer::remove(ClipHandle clip) {
  // The entry is emptied, not erased, because erasing would shift the later clips away from their
  // handles.
  if (clip && clip.value <= clips_.size()) clips_[clip.value - 1].reset();
}

VoiceId Mixer::play(ClipHandle clip, float volume, float pitch, bool loop) {
  if (!clip || clip.value > clips_.size() || !clips_[clip.value - 1]) return {};
  auto slot = std::find_if(voices_.begin(), voices_.end(),
                           [](const Voice& v) { return v.state == State::Free || v.state == State::Ended; });
  if (slot == voices_.end()) return {};
  const std::shared_ptr<const Clip>& c = clips_[clip.value - 1];
  *slot = Voice{};
  slot->state = State::Playing;
  slot->id = nextVoice_++;
  slot->clip = c;
  // A 22050 Hz clip at pitch 2 on a 44100 Hz output steps 22050 * 2 / 44100 = 1 clip frame per
  // output frame.
  slot->step = static_cast<double>(c->rate) * clampPitch(pitch) / rate_;
  slot->volume = clampVolume(volume);
  slot->loop = loop;
  return VoiceId{slot->id};
}

Mixer::Voice* Mixer::find(VoiceId voice) {
  if (!voice) return nullptr;
  for (Voice& v : voices_)
    if (v.id == voice.value && v.state == State::Playing) return &v;
  return nullptr;
}

const Mixer::Voice* Mixer::find(VoiceId voice) const { return const_cast<Mixer*>(this)->find(voice); }

void Mixer::stop(VoiceId voice, int fadeFrames) {
  Voice* v = find(voice);
  if (!v) return;
  v->id = 0;
  // mix() skips paused voices, so a fade on one would never count down and its slot would stay
  // busy.
  if (fadeFrames <= 0 || v->paused) {
    v->state = State::Ended;
    return;
  }
  v->state = State::Fading;
  v->fadeFrames = v->fadeLeft = fadeFrames;
}

void Mixer::stopAll() {
  for (Voice& v : voices_)
    if (v.state != State::Free) {
      v.state = State::Ended;
      v.id = 0;
    }
}

bool Mixer::playing(VoiceId voice) const { return find(voice) != nullptr; }

void Mixer::setVolume(VoiceId voice, float volume) {
  if (Voice* v = find(voice)) v->volume = clampVolume(volume);
}

void Mixer::setPaused(VoiceId voice, bool paused) {
  if (Voice* v = find(voice)) v->paused = paused;
}

void Mixer::setMasterVolume(float volume) { master_ = clampVolume(volume); }

int Mixer::busyVoices() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) {
    return v.state == State::Playing || v.state == State::Fading;
  }));
}

void Mixer::collect() {
  for (Voice& v : voices_)
    if (v.state == State::Ended) v = Voice{};
}

void Mixer::mix(int16_t* out, int frames) {
  float sum[kBlockFrames * 2];
  for (int done = 0; done < frames;) {
    const int n = std::min(kBlockFrames, frames - done);
    const int values = n * channels_;
    std::fill(sum, sum + values, 0.0f);
    for (Voice& v : voices_)
      if ((v.state == State::Playing || v.state == State::Fading) && !v.paused) mixVoice(v, sum, n);
    int16_t* dst = out + static_cast<std::ptrdiff_t>(done) * channels_;
    for (int i = 0; i < values; ++i) dst[i] = saturate(sum[i]);
    done += n;
  }
}

void Mixer::mixVoice(Voice& v, float* sum, int frames) {
  const Clip& c = *v.clip;
  const int16_t* s = c.samples.data();
  const double end = static_cast<double>(c.frames);
  const float gain = v.volume * master_;
  for (int i = 0; i < frames; ++i) {
    float g = gain;
    if (v.state == State::Fading) {
      // With fadeFrames 4 the factors are 1, 0.75, 0.5 and 0.25; the voice ends on the frame
      // after.
      if (v.fadeLeft <= 0) {
        v.state = State::Ended;
        return;
      }
      g *= static_cast<float>(v.fadeLeft--) / static_cast<float>(v.fadeFrames);
    }
    // Between two frames of the clip; a loop reads across its seam, a one-shot holds its end.
    const std::size_t a = static_cast<std::size_t>(v.position);
    std::size_t b = a + 1;
    if (b >= c.frames) b = v.loop ? 0 : a;
    const float t = static_cast<float>(v.position - static_cast<double>(a));
    float* dst = sum + static_cast<std::ptrdiff_t>(i) * channels_;
    if (c.channels == 1) {
      const float value = (s[a] + (s[b] - s[a]) * t) * g;
      for (int ch = 0; ch < channels_; ++ch) dst[ch] += value;
    } else {
      const float left = (s[2 * a] + (s[2 * b] - s[2 * a]) * t) * g;
      const float right = (s[2 * a + 1] + (s[2 * b + 1] - s[2 * a + 1]) * t) * g;
      if (channels_ == 2) {
        dst[0] += left;
        dst[1] += right;
      } else {
        // Halving the sum keeps a stereo clip folded to mono no louder than its louder side.
        dst[0] += 0.5f * (left + right);
      }
    }
    v.position += v.step;
    if (v.position >= end) {
      if (!v.loop) {
        v.state = State::Ended;
        v.id = 0;
        return;
      }
      // The remainder keeps the fractional position, so the loop stays in time: with end 100,
      // 100.5 becomes 0.5. It also brings back a step longer than the whole clip.
      v.position = std::fmod(v.position, end);
    }
  }
}

}  // namespace fc
