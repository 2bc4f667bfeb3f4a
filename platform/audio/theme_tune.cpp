#include "platform/audio/theme_tune.h"

#include <array>

#include "platform/audio/synth_kit.h"

namespace fc::synth {
namespace {

// A sixteenth note is a whole number of frames so every note starts on an exact frame and the
// tune's length is exact; 6000 frames gives 110.25 beats per minute.
constexpr int kSixteenth = 6000;
constexpr int kBars = 8;
constexpr double kStep = static_cast<double>(kSixteenth) / kRate;  // seconds per sixteenth

struct Note {
  int midi;  // 0 is a rest
  int sixteenths;
};

// Lead line, bar by bar (each bar adds up to 16 sixteenths). It ends on G so the loop falls back
// onto the opening phrase the way a turnaround would.
const std::array<std::vector<Note>, kBars> kMelody = {{
    {{79, 2}, {76, 2}, {79, 2}, {84, 2}, {83, 2}, {84, 2}, {79, 4}},
    {{83, 2}, {81, 2}, {79, 2}, {74, 2}, {79, 4}, {0, 4}},
    {{81, 2}, {84, 2}, {88, 4}, {86, 2}, {84, 2}, {81, 4}},
    {{84, 2}, {81, 2}, {77, 2}, {81, 2}, {79, 6}, {0, 2}},
    {{76, 2}, {79, 2}, {84, 4}, {88, 2}, {86, 2}, {84, 4}},
    {{81, 2}, {84, 2}, {89, 4}, {88, 2}, {86, 2}, {84, 4}},
    {{86, 3}, {84, 1}, {83, 2}, {81, 2}, {83, 2}, {79, 2}, {81, 4}},
    {{83, 4}, {86, 4}, {79, 6}, {0, 2}},
}};

struct Chord {
  int root;  // bass root, MIDI
  std::array<int, 3> triad;
};

// C G Am F | C F G G
const std::array<Chord, kBars> kChords = {{
    {48, {{60, 64, 67}}},
    {43, {{59, 62, 67}}},
    {45, {{60, 64, 69}}},
    {41, {{60, 65, 69}}},
    {48, {{60, 64, 67}}},
    {41, {{60, 65, 69}}},
    {43, {{59, 62, 67}}},
    {43, {{59, 62, 67}}},
}};

double at(int bar, int sixteenth) { return (bar * 16 + sixteenth) * kStep; }

double leadWave(double s, double c) { return partials<4>(s, c, {1.0, 0.35, 0.12, 0.05}); }
double bassWave(double s, double c) { return partials<3>(s, c, {1.0, 0.5, 0.2}); }
double stabWave(double s, double c) { return partials<2>(s, c, {1.0, 0.25}); }

void addMelody(MixBuffer& mix) {
  const Envelope env{0.005, 0.35, 0.04};
  for (int bar = 0; bar < kBars; ++bar) {
    int pos = 0;
    for (const Note& n : kMelody[bar]) {
      if (n.midi != 0) {
        // Held just short of the full value so repeated notes re-attack audibly.
        const double hold = n.sixteenths * kStep - 0.03;
        addNote(mix, at(bar, pos), hold, noteHz(n.midi), 0.30f, env, leadWave);
      }
      pos += n.sixteenths;
    }
  }
}

void addBass(MixBuffer& mix) {
  const Envelope env{0.006, 0.2, 0.025};
  // Oom-pah: root, fifth, root, fifth, octave pickup. The pickup is a single sixteenth so the
  // last one of the tune has died away before the loop point.
  struct Hit {
    int pos, len, interval;
  };
  const std::array<Hit, 5> pattern = {{{0, 3, 0}, {4, 3, 7}, {8, 3, 0}, {12, 2, 7}, {14, 1, 12}}};
  for (int bar = 0; bar < kBars; ++bar) {
    for (const Hit& h : pattern) {
      addNote(mix, at(bar, h.pos), h.len * kStep - 0.02, noteHz(kChords[bar].root + h.interval), 0.35f, env,
              bassWave);
    }
  }
}

void addStabs(MixBuffer& mix) {
  const Envelope env{0.003, 0.08, 0.02};
  for (int bar = 0; bar < kBars; ++bar) {
    for (int pos = 2; pos < 16; pos += 4) {
      for (int midi : kChords[bar].triad) addNote(mix, at(bar, pos), kStep * 0.8, noteHz(midi), 0.07f, env, stabWave);
    }
  }
}

void addKick(MixBuffer& mix, double start) {
  // A sine that sweeps down from ~140 Hz to 50 Hz; the phase is summed because the pitch moves.
  const std::size_t first = framesFor(start);
  const std::size_t len = framesFor(0.22);
  const std::size_t tail = framesFor(0.03);
  double phase = 0;
  for (std::size_t i = 0; i < len; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double hz = 50.0 + 90.0 * std::exp(-t / 0.03);
    double amp = std::exp(-t / 0.12);
    if (i >= len - tail) amp *= static_cast<double>(len - i) / tail;
    mix.add(first + i, static_cast<float>(0.55 * amp * std::sin(phase)));
    phase += kTwoPi * hz / kRate;
  }
}

void addNoiseHit(MixBuffer& mix, Noise& noise, double start, double length, double tau, double cutoff, bool high,
                 float gain, double bodyHz) {
  StateVariableFilter filter(cutoff, high ? 1.2 : 1.0);
  const std::size_t first = framesFor(start);
  const std::size_t len = framesFor(length);
  const std::size_t attack = framesFor(0.001);
  const double step = std::exp(-1.0 / (tau * kRate));
  double amp = 1.0;
  for (std::size_t i = 0; i < len; ++i) {
    const auto out = filter.process(noise.next());
    double v = high ? out.high : out.band;
    if (bodyHz > 0) v += 0.6 * std::sin(kTwoPi * bodyHz * static_cast<double>(i) / kRate);
    double env = amp * (1.0 - static_cast<double>(i) / len);
    if (i < attack) env *= static_cast<double>(i) / attack;
    mix.add(first + i, static_cast<float>(gain * env * v));
    amp *= step;
  }
}

void addDrums(MixBuffer& mix) {
  Noise noise(0x5eed7u);
  for (int bar = 0; bar < kBars; ++bar) {
    addKick(mix, at(bar, 0));
    addKick(mix, at(bar, 8));
    addNoiseHit(mix, noise, at(bar, 4), 0.18, 0.05, 1800, false, 0.22f, 185);
    addNoiseHit(mix, noise, at(bar, 12), 0.18, 0.05, 1800, false, 0.22f, 185);
    for (int pos = 0; pos < 16; pos += 2) {
      // Off-beat hats a little louder: that lilt is most of the tune's bounce.
      const float gain = (pos % 4 == 2) ? 0.10f : 0.06f;
      addNoiseHit(mix, noise, at(bar, pos), 0.06, 0.015, 7000, true, gain, 0);
    }
  }
}

}  // namespace

AudioClipData makeThemeTune() {
  MixBuffer mix(kThemeFrames, true);
  addMelody(mix);
  addBass(mix);
  addStabs(mix);
  addDrums(mix);
  // Peak well below full scale: the tune sits under the effects.
  return finishClip("theme", std::move(mix.data()), 0.42f, true);
}

}  // namespace fc::synth
