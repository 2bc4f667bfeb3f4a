#include "platform/audio/clip_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace fc {
namespace {

struct Expected {
  float minSeconds, maxSeconds;
  bool loopable;
};

const std::map<std::string, Expected>& expectedClips() {
  static const std::map<std::string, Expected> table = {
      {"theme", {16.0f, 24.0f, true}}, {"coin", {0.24f, 0.26f, false}},  {"click", {0.045f, 0.055f, false}},
      {"water", {1.45f, 1.55f, true}}, {"siren", {1.95f, 2.05f, true}},  {"whoosh", {0.2f, 0.6f, false}},
      {"pop", {0.05f, 0.2f, false}},    {"buy", {0.5f, 0.7f, false}},     {"locked", {0.1f, 0.3f, false}},
      {"fireout", {0.4f, 0.9f, false}}, {"fanfare", {1.2f, 2.0f, false}}, {"reward", {0.8f, 1.3f, false}},
  };
  return table;
}

int peakOf(const AudioClipData& c) {
  int peak = 0;
  for (int16_t s : c.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

double rmsOf(const AudioClipData& c) {
  double sum = 0;
  for (int16_t s : c.samples) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(c.samples.size()));
}

// Synthesised once: the theme alone is a few hundred thousand samples.
class BuiltInClips : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    clips_ = new std::map<std::string, AudioClipData>;
    for (const std::string& name : builtInClipNames()) {
      auto clip = synthesizeClip(name);
      ASSERT_TRUE(clip.has_value()) << name;
      (*clips_)[name] = std::move(*clip);
    }
  }
  static void TearDownTestSuite() {
    delete clips_;
    clips_ = nullptr;
  }
  static std::map<std::string, AudioClipData>* clips_;
};
std::map<std::string, AudioClipData>* BuiltInClips::clips_ = nullptr;

TEST_F(BuiltInClips, NamesMatchTheKnownSetWithThemeFirst) {
  const auto names = builtInClipNames();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "theme");
  std::vector<std::string> expected;
  for (const auto& [name, e] : expectedClips()) expected.push_back(name);
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, expected);
}

TEST_F(BuiltInClips, EachIsAudibleMonoPcmOfItsLengthAndBelowFullScale) {
  for (const auto& [name, clip] : *clips_) {
    SCOPED_TRACE(name);
    const Expected& e = expectedClips().at(name);
    EXPECT_EQ(clip.name, name);
    EXPECT_EQ(clip.sampleRate, 44100);
    EXPECT_EQ(clip.channels, 1);
    EXPECT_EQ(clip.loopable, e.loopable);
    EXPECT_GE(clip.lengthSeconds(), e.minSeconds);
    EXPECT_LE(clip.lengthSeconds(), e.maxSeconds);
    // A silent device plays the clip by this length without making it.
    EXPECT_EQ(builtInClipFrames(name), clip.frames());
    // Headroom: nothing reaches full scale, so mixing a few voices does not clip at once.
    EXPECT_LT(peakOf(clip), 32000);
    // Audible: an RMS of ~-40 dBFS or more, and a peak that is not mere rounding noise.
    EXPECT_GT(rmsOf(clip), 300.0);
    EXPECT_GT(peakOf(clip), 5000);
  }
}

TEST_F(BuiltInClips, ThemeStaysModestUnderTheEffects) {
  EXPECT_LT(peakOf(clips_->at("theme")), peakOf(clips_->at("coin")));
}

TEST_F(BuiltInClips, SameBytesEverySynthesis) {
  for (const auto& [name, clip] : *clips_) {
    SCOPED_TRACE(name);
    const auto again = synthesizeClip(name);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->samples == clip.samples);
  }
}

TEST_F(BuiltInClips, EveryClipStartsAndEndsNearSilenceExceptTheWaterHiss) {
  // A clip that starts or ends on a large value clicks when it starts, stops or loops. The hiss is
  // noise all through; its seam is checked below instead.
  for (const auto& [name, clip] : *clips_) {
    if (name == "water") continue;
    SCOPED_TRACE(name);
    EXPECT_LT(std::abs(clip.samples.front()), 700);
    EXPECT_LT(std::abs(clip.samples.back()), 700);
  }
}

TEST_F(BuiltInClips, LoopingClipsJoinWithAnOrdinaryStep) {
  // Across the seam the wave should move no more than it usually does between neighbours:
  // at most the 99th percentile of the clip's own sample-to-sample steps.
  for (const auto& [name, clip] : *clips_) {
    if (!clip.loopable) continue;
    SCOPED_TRACE(name);
    std::vector<int> steps;
    for (std::size_t i = 1; i < clip.samples.size(); ++i) steps.push_back(std::abs(clip.samples[i] - clip.samples[i - 1]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    const int usual = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::abs(clip.samples.front() - clip.samples.back()), usual);
  }
}

TEST_F(BuiltInClips, SteadyLoopsHoldTheirLevelIntoTheSeam) {
  // A fade or swell at either end of a steady loop is heard as pumping once per repeat.
  const auto rmsBetween = [](const AudioClipData& c, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(c.samples[i]) * c.samples[i];
    return std::sqrt(sum / static_cast<double>(to - from));
  };
  for (const char* name : {"water", "siren"}) {
    SCOPED_TRACE(name);
    const AudioClipData& c = clips_->at(name);
    const std::size_t edge = 44100 / 50;  // 20 ms
    const double whole = rmsOf(c);
    for (double ends : {rmsBetween(c, 0, edge), rmsBetween(c, c.samples.size() - edge, c.samples.size())}) {
      EXPECT_GT(ends, 0.75 * whole);
      EXPECT_LT(ends, 1.33 * whole);
    }
  }
}

TEST(SynthesizeClip, UnknownNamesGiveNothing) {
  EXPECT_FALSE(builtInClipFrames("nope"));
  for (const char* name : {"", "Theme", "coin ", "music", "theme2"}) {
    EXPECT_FALSE(synthesizeClip(name).has_value()) << '"' << name << '"';
  }
}

}  // namespace
}  // namespace fc
