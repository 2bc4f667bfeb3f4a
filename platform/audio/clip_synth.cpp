#include "platform/audio/clip_synth.h"

#include <array>
#include <vector>

#include "platform/audio/synth_kit.h"
#include "platform/audio/theme_tune.h"

namespace fc {
namespace {

using namespace synth;

// Square-ish: odd harmonics only, rolled off a little faster than a true square so it is
// bright without being harsh.
double brightWave(double s, double c) { return partials<7>(s, c, {1.0, 0, 0.3, 0, 0.15, 0, 0.07}); }

// A round low note under the fanfare's chord.
double bassWaveFanfare(double s, double c) { return partials<3>(s, c, {1.0, 0.4, 0.15}); }

AudioClipData makeCoin() {
  // B5 then E6: a short grace note and a ringing second note.
  MixBuffer mix(framesFor(0.25), false);
  addNote(mix, 0.0, 0.062, noteHz(83), 0.8f, Envelope{0.002, 0, 0.01}, brightWave);
  addNote(mix, 0.068, 0.167, noteHz(88), 1.0f, Envelope{0.003, 0.07, 0.015}, brightWave);
  fadeEdges(mix.data(), 0, 0.003);
  return finishClip("coin", std::move(mix.data()), 0.6f, false);
}

AudioClipData makeClick() {
  // Two high partials plus a breath of low-passed noise, gone in a few milliseconds.
  const std::size_t n = framesFor(0.05);
  std::vector<float> out(n);
  Noise noise(0xc11cu);
  StateVariableFilter lowpass(4000, 1.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double tone = std::sin(kTwoPi * 1800 * t) + 0.4 * std::sin(kTwoPi * 3150 * t);
    const double grit = lowpass.process(noise.next()).low;
    out[i] = static_cast<float>(std::exp(-t / 0.006) * tone + 0.5 * std::exp(-t / 0.003) * grit);
  }
  fadeEdges(out, 0.0005, 0.005);
  return finishClip("click", std::move(out), 0.3f, false);
}

AudioClipData makeWater() {
  // The noise is one period long and the filters run over it twice, keeping only the second
  // pass: their state at the start then equals their state at the end, so the hiss loops
  // without a seam. The sputter has a whole number of cycles per loop for the same reason.
  const std::size_t n = framesFor(1.5);
  std::vector<float> source(n);
  Noise noise(0x3a7e4u);
  for (float& s : source) s = noise.next();

  // A broad hump around 2.5 kHz, rolled off above ~7 kHz so it hisses rather than crackles,
  // over a little low rumble for the weight of the water.
  OnePoleLowpass soften1(7000), soften2(7000);
  StateVariableFilter hiss(2500, 1.5);
  StateVariableFilter body(450, 1.0);
  std::vector<float> out(n);
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < n; ++i) {
      const float soft = soften2.process(soften1.process(source[i]));
      const auto h = hiss.process(soft);
      out[i] = h.band + 0.3f * h.high + 0.6f * body.process(source[i]).low;
    }
  }
  const double loop = static_cast<double>(n) / kRate;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = kTwoPi * static_cast<double>(i) / kRate / loop;
    const double sputter = 1.0 + 0.10 * std::sin(3 * x) + 0.07 * std::sin(7 * x + 1.0) + 0.05 * std::sin(11 * x + 2.0);
    out[i] *= static_cast<float>(sputter);
  }
  return finishClip("water", std::move(out), 0.5f, true);
}

AudioClipData makeSiren() {
  // Hi-lo, 0.5 s per tone with a short glide. The oscillator's phase is summed from the
  // frequency curve, and that curve is scaled so the loop holds a whole number of cycles: the
  // last sample then leads straight into the first.
  constexpr double kHi = 880, kLo = 660, kTone = 0.5, kGlide = 0.02;
  const std::size_t n = framesFor(2.0);
  const std::size_t tone = framesFor(kTone);
  const std::size_t glide = framesFor(kGlide);
  std::vector<double> hz(n);
  double cycles = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t seg = i / tone;
    const std::size_t into = i % tone;
    const double to = seg % 2 == 0 ? kHi : kLo;
    const double from = seg % 2 == 0 ? kLo : kHi;
    hz[i] = into < glide ? from + (to - from) * static_cast<double>(into) / glide : to;
    cycles += hz[i] / kRate;
  }
  const double fix = std::round(cycles) / cycles;

  // Saw-like partials with alternating signs: the wave crosses zero smoothly at phase 0
  // instead of jumping there, so the clip starts and ends near silence.
  constexpr std::array<double, 6> kPartials = {1.0, -1.0 / 2, 1.0 / 3, -1.0 / 4, 1.0 / 5, -1.0 / 6};
  std::vector<float> out(n);
  double phase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = static_cast<float>(partials(std::sin(phase), std::cos(phase), kPartials));
    phase = std::fmod(phase + kTwoPi * hz[i] * fix / kRate, kTwoPi);
  }
  return finishClip("siren", std::move(out), 0.55f, true);
}

AudioClipData makeWhoosh() {
  // Noise through a band-pass whose centre sweeps up and back down, under a swell.
  const std::size_t n = framesFor(0.4);
  std::vector<float> out(n);
  Noise noise(0x0805bu);
  StateVariableFilter band(300, 0.7);
  for (std::size_t i = 0; i < n; ++i) {
    const double u = static_cast<double>(i) / n;
    const double sweep = std::sin(3.14159265358979 * std::pow(u, 0.8));
    band.setCutoff(250.0 * std::pow(9.0, sweep));
    const double swell = std::pow(std::sin(3.14159265358979 * std::pow(u, 0.75)), 2.0);
    out[i] = static_cast<float>(swell * band.process(noise.next()).band);
  }
  fadeEdges(out, 0.002, 0.005);
  return finishClip("whoosh", std::move(out), 0.5f, false);
}

AudioClipData makePop() {
  // A quick upward chirp, like a bubble bursting.
  const std::size_t n = framesFor(0.1);
  std::vector<float> out(n);
  double phase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double hz = 1100.0 - 800.0 * std::exp(-t / 0.012);
    const double amp = std::min(1.0, t / 0.001) * std::exp(-t / 0.025);
    out[i] = static_cast<float>(amp * (std::sin(phase) + 0.2 * std::sin(2 * phase)));
    phase += kTwoPi * hz / kRate;
  }
  fadeEdges(out, 0, 0.005);
  return finishClip("pop", std::move(out), 0.55f, false);
}

// A struck bell: each partial at its own ratio of `hz` rings down at its own rate (higher
// partials die sooner), so the tone starts bright and settles into its fundamental.
struct BellPartial {
  double ratio, amp, tauScale;
};

void addBell(MixBuffer& mix, double start, double length, double hz, float gain, double tau,
             const std::vector<BellPartial>& bellPartials) {
  const std::size_t first = framesFor(start);
  const std::size_t n = framesFor(length);
  const std::size_t attack = framesFor(0.002);
  const std::size_t tail = framesFor(0.02);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = 0;
    for (const BellPartial& p : bellPartials) v += p.amp * std::exp(-t / (tau * p.tauScale)) * std::sin(kTwoPi * hz * p.ratio * t);
    double env = 1.0;
    if (i < attack) env = static_cast<double>(i) / attack;
    if (i + tail > n) env *= static_cast<double>(n - i) / tail;
    mix.add(first + i, static_cast<float>(gain * env * v));
  }
}

// Mostly harmonic with a slightly sharp fourth partial: a small glockenspiel bar.
const std::vector<BellPartial> kGlock = {{1.0, 1.0, 1.0}, {2.0, 0.35, 0.5}, {3.0, 0.12, 0.35}, {4.16, 0.18, 0.2}};

AudioClipData makeBuy() {
  // Register "ka-ching": a short drawer tick, then a quick rising C-E-G whose last bar rings.
  MixBuffer mix(framesFor(0.6), false);
  Noise noise(0xb0b1u);
  StateVariableFilter tick(3200, 0.8);
  for (std::size_t i = 0, n = framesFor(0.012); i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    mix.add(i, static_cast<float>(0.5 * std::exp(-t / 0.003) * tick.process(noise.next()).band));
  }
  addBell(mix, 0.010, 0.12, noteHz(84), 0.55f, 0.08, kGlock);
  addBell(mix, 0.060, 0.12, noteHz(88), 0.6f, 0.08, kGlock);
  addBell(mix, 0.110, 0.49, noteHz(91), 0.8f, 0.16, kGlock);
  fadeEdges(mix.data(), 0.001, 0.01);
  return finishClip("buy", std::move(mix.data()), 0.6f, false);
}

AudioClipData makeLocked() {
  // A dull "thunk": a low tone that sags in pitch, muffled by a low-pass, with a soft knock
  // at the front. Its second and third harmonics carry it on small speakers.
  const std::size_t n = framesFor(0.2);
  std::vector<float> out(n);
  Noise noise(0x10c4u);
  OnePoleLowpass knock(900);
  OnePoleLowpass muffle1(1400), muffle2(1400);
  double phase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double hz = 120.0 + 80.0 * std::exp(-t / 0.04);
    const double amp = std::min(1.0, t / 0.002) * std::exp(-t / 0.05);
    const double tone = std::sin(phase) + 0.45 * std::sin(2 * phase) + 0.2 * std::sin(3 * phase);
    const double thud = amp * tone + 0.8 * std::exp(-t / 0.008) * knock.process(noise.next());
    out[i] = muffle2.process(muffle1.process(static_cast<float>(thud)));
    phase += kTwoPi * hz / kRate;
  }
  fadeEdges(out, 0.001, 0.02);
  return finishClip("locked", std::move(out), 0.6f, false);
}

AudioClipData makeFireOut() {
  // Steam off the embers: noise through a band-pass that falls from a hiss to a breath,
  // swelling in quickly and dying away.
  const std::size_t n = framesFor(0.7);
  std::vector<float> out(n);
  Noise noise(0xf12eu);
  StateVariableFilter band(4500, 0.7);
  // Two gentle low-passes after the band keep the top octaves from fizzing.
  OnePoleLowpass soften1(5000), soften2(5000);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    band.setCutoff(1200.0 + 3300.0 * std::exp(-t / 0.2));
    const double env = std::min(1.0, t / 0.015) * std::exp(-t / 0.18);
    out[i] = static_cast<float>(env * soften2.process(soften1.process(band.process(noise.next()).band)));
  }
  fadeEdges(out, 0.001, 0.05);
  return finishClip("fireout", std::move(out), 0.5f, false);
}

// Brass-like: every harmonic, falling off gently; the slow attack gives the "blown" start.
double brassWave(double s, double c) { return partials<6>(s, c, {1.0, 0.6, 0.42, 0.26, 0.15, 0.08}); }

AudioClipData makeFanfare() {
  // G-C-E triplet pickup into a held C major chord with the melody on top.
  MixBuffer mix(framesFor(1.7), false);
  const Envelope shortNote{0.012, 0.5, 0.04};
  const Envelope held{0.02, 0.9, 0.25};
  const double step = 0.11;
  addNote(mix, 0 * step, step - 0.02, noteHz(67), 0.5f, shortNote, brassWave);
  addNote(mix, 1 * step, step - 0.02, noteHz(72), 0.5f, shortNote, brassWave);
  addNote(mix, 2 * step, step - 0.02, noteHz(76), 0.5f, shortNote, brassWave);
  for (int midi : {72, 76, 79}) addNote(mix, 3 * step, 1.0, noteHz(midi), 0.3f, held, brassWave);
  addNote(mix, 3 * step, 1.0, noteHz(84), 0.5f, held, brassWave);
  addNote(mix, 3 * step, 1.0, noteHz(48), 0.35f, held, bassWaveFanfare);
  fadeEdges(mix.data(), 0.001, 0.05);
  return finishClip("fanfare", std::move(mix.data()), 0.6f, false);
}

AudioClipData makeReward() {
  // A sparkle: five bars running up a G major arpeggio, each left ringing under the next.
  MixBuffer mix(framesFor(1.1), false);
  const int notes[] = {79, 83, 86, 91, 95};
  for (int k = 0; k < 5; ++k) {
    const double start = 0.065 * k;
    addBell(mix, start, 1.1 - start, noteHz(notes[k]), k == 4 ? 0.8f : 0.55f, 0.3, kGlock);
  }
  fadeEdges(mix.data(), 0.001, 0.03);
  return finishClip("reward", std::move(mix.data()), 0.55f, false);
}

struct Maker {
  std::string_view name;
  AudioClipData (*make)();
  double seconds;  // the clip's length, known without making it
};

const std::array<Maker, 12> kMakers = {{
    {"theme", &makeThemeTune, static_cast<double>(kThemeFrames) / kRate},
    {"coin", &makeCoin, 0.25},
    {"click", &makeClick, 0.05},
    {"water", &makeWater, 1.5},
    {"siren", &makeSiren, 2.0},
    {"whoosh", &makeWhoosh, 0.4},
    {"pop", &makePop, 0.1},
    {"buy", &makeBuy, 0.6},
    {"locked", &makeLocked, 0.2},
    {"fireout", &makeFireOut, 0.7},
    {"fanfare", &makeFanfare, 1.7},
    {"reward", &makeReward, 1.1},
}};

}  // namespace

std::optional<AudioClipData> synthesizeClip(std::string_view name) {
  for (const Maker& m : kMakers) {
    if (m.name == name) return m.make();
  }
  return std::nullopt;
}

std::optional<std::size_t> builtInClipFrames(std::string_view name) {
  for (const Maker& m : kMakers) {
    if (m.name == name) return framesFor(m.seconds);
  }
  return std::nullopt;
}

std::vector<std::string> builtInClipNames() {
  std::vector<std::string> names;
  for (const Maker& m : kMakers) names.emplace_back(m.name);
  return names;
}

}  // namespace fc
