#pragma once
// Building blocks for the code-made clips: seeded noise, simple filters, note envelopes and
// a float mix buffer that becomes an AudioClipData.
//
// Everything here is deterministic: noise comes from a fixed-seed generator of our own (not
// <random>, whose distributions differ between standard libraries), so a clip is the same
// bytes on every run. Mono only; times in seconds, frequencies in hertz.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace fc::synth {

inline constexpr int kRate = 44100;
inline constexpr double kTwoPi = 6.283185307179586476925;

/// Frequency of a MIDI note number (69 = A4 = 440 Hz).
inline double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

/// Whole frames in `seconds` at kRate, rounded to nearest.
inline std::size_t framesFor(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

/// White noise in [-1, 1) from a 32-bit xorshift; a seed of 0 is replaced by 1.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(static_cast<double>(state_) / 2147483648.0 - 1.0);
  }

 private:
  uint32_t state_;
};

/// Chamberlin state-variable filter. Stable for cutoffs up to about kRate / 6.
/// `damping` is 1/Q: 2 is very broad, 0.2 rings.
class StateVariableFilter {
 public:
  struct Out {
    float low, band, high;
  };
  StateVariableFilter(double cutoffHz, double damping) : damping_(static_cast<float>(damping)) { setCutoff(cutoffHz); }
  void setCutoff(double hz) { f_ = static_cast<float>(2.0 * std::sin(kTwoPi * 0.5 * hz / kRate)); }
  Out process(float in) {
    low_ += f_ * band_;
    const float high = in - low_ - damping_ * band_;
    band_ += f_ * high;
    return {low_, band_, high};
  }

 private:
  float f_ = 0, damping_ = 1, low_ = 0, band_ = 0;
};

/// One-pole low-pass: a gentle 6 dB per octave roll-off above `cutoffHz`.
class OnePoleLowpass {
 public:
  explicit OnePoleLowpass(double cutoffHz) : a_(static_cast<float>(1.0 - std::exp(-kTwoPi * cutoffHz / kRate))) {}
  float process(float in) { return y_ += a_ * (in - y_); }

 private:
  float a_, y_ = 0;
};

/// Linear attack, exponential decay while the note is held, linear release after it.
/// decayTau <= 0 holds the level at 1 until release.
struct Envelope {
  double attack = 0.005;
  double decayTau = 0;
  double release = 0.03;
};

/// Float mono buffer the voices add into. A looping buffer folds anything written past its end
/// back onto its start, which is exactly what a listener hears when the clip repeats.
class MixBuffer {
 public:
  MixBuffer(std::size_t frames, bool loop) : data_(frames, 0.0f), loop_(loop) {}
  std::size_t size() const { return data_.size(); }
  void add(std::size_t frame, float value) {
    if (frame >= data_.size()) {
      if (!loop_ || data_.empty()) return;
      frame %= data_.size();
    }
    data_[frame] += value;
  }
  float& operator[](std::size_t i) { return data_[i]; }
  std::vector<float>& data() { return data_; }

 private:
  std::vector<float> data_;
  bool loop_;
};

/// Sum of weights[k-1] * sin(k * p) for k = 1..N, given sin p and cos p. Uses the Chebyshev
/// recurrence sin((k+1)p) = 2 cos p sin(kp) - sin((k-1)p), so a rich tone costs no extra sin().
template <std::size_t N>
double partials(double sinP, double cosP, const std::array<double, N>& weights) {
  double prev = 0, cur = sinP, sum = 0;
  for (double w : weights) {
    sum += w * cur;
    const double next = 2 * cosP * cur - prev;
    prev = cur;
    cur = next;
  }
  return sum;
}

/// Adds one held note at `hz`, starting at `start` seconds and held for `hold` seconds before its
/// release. `wave(sinP, cosP)` gives the waveform from the fundamental's phase, which is kept
/// as a rotating unit vector (no sin() per sample; the drift over a note is far below 16 bits).
template <class Wave>
void addNote(MixBuffer& mix, double start, double hold, double hz, float gain, const Envelope& env, Wave wave) {
  const std::size_t first = framesFor(start);
  const std::size_t attackFrames = std::max<std::size_t>(1, framesFor(env.attack));
  const std::size_t holdFrames = std::max(attackFrames, framesFor(hold));
  const std::size_t releaseFrames = std::max<std::size_t>(1, framesFor(env.release));
  const double decayStep = env.decayTau > 0 ? std::exp(-1.0 / (env.decayTau * kRate)) : 1.0;
  const double rotC = std::cos(kTwoPi * hz / kRate), rotS = std::sin(kTwoPi * hz / kRate);
  double s = 0, c = 1;
  double decay = 1.0;
  double level = 0.0;
  for (std::size_t i = 0; i < holdFrames + releaseFrames; ++i) {
    if (i < attackFrames) {
      level = static_cast<double>(i) / attackFrames;
    } else if (i < holdFrames) {
      decay *= decayStep;
      level = decay;
    } else {
      level = decay * (1.0 - static_cast<double>(i - holdFrames + 1) / releaseFrames);
    }
    mix.add(first + i, gain * static_cast<float>(level * wave(s, c)));
    const double ns = s * rotC + c * rotS;
    c = c * rotC - s * rotS;
    s = ns;
  }
}

/// Ramps the first `fadeIn` and last `fadeOut` seconds linearly from and to silence.
void fadeEdges(std::vector<float>& samples, double fadeIn, double fadeOut);

/// Scales `samples` so the loudest one sits at `peak` (0..1 of full scale) and converts them to
/// 16-bit PCM. A silent buffer stays silent.
AudioClipData finishClip(std::string name, std::vector<float> samples, float peak, bool loopable);

}  // namespace fc::synth
