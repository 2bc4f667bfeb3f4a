// What the game really sends to the sound card: SDL's "disk" audio driver writes the mixed
// output to a file while level 1 plays in the window under Xvfb, once with both settings
// switches on, once with Sound off and once with Music off (stored as the popup stores them).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/prefs/prefs_store.h"
#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;      // the device's output: 16-bit, mixed in mono
constexpr int kChannels = 1;
constexpr double kWindow = 0.1;   // seconds per loudness reading

/// Loudness (RMS of every channel, in 16-bit units) of each kWindow of a raw capture.
std::vector<double> loudnessOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t samples = bytes.size() / sizeof(int16_t);
  const std::size_t perWindow = static_cast<std::size_t>(kRate * kWindow) * kChannels;
  std::vector<double> out;
  for (std::size_t start = 0; start + perWindow <= samples; start += perWindow) {
    double sum = 0;
    for (std::size_t i = start; i < start + perWindow; ++i) {
      int16_t v;
      std::memcpy(&v, bytes.data() + i * sizeof(int16_t), sizeof v);
      sum += static_cast<double>(v) * v;
    }
    out.push_back(std::sqrt(sum / static_cast<double>(perWindow)));
  }
  return out;
}

/// Share of the readings from `from` to `to` seconds that are clearly audible.
double audibleShare(const std::vector<double>& loudness, double from, double to) {
  int audible = 0, total = 0;
  for (std::size_t i = static_cast<std::size_t>(from / kWindow); i < loudness.size() && i * kWindow < to; ++i, ++total)
    if (loudness[i] > 150) ++audible;
  return total ? static_cast<double>(audible) / total : 0.0;
}

double loudest(const std::vector<double>& loudness) {
  double m = 0;
  for (double v : loudness) m = std::max(m, v);
  return m;
}

TEST(DesktopAudio, SoundSwitchSilencesEverythingAndMusicSwitchOnlyTheMusic) {
  if (!fc::test::haveTool("xvfb-run")) GTEST_SKIP() << "needs xvfb-run";
  const fs::path dir = fs::temp_directory_path() / ("fc_desktop_audio_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  struct Run {
    const char* name;
    int soundState, musicState;
  };
  const Run runs[] = {{"on", 0, 0}, {"soundoff", 1, 0}, {"musicoff", 0, 1}};
  std::string script;
  for (const Run& r : runs) {
    const fs::path data = dir / r.name;
    fs::create_directories(data);
    {
      fc::PrefsStore store;
      ASSERT_TRUE(store.open(data.string()));
      store.setInt("soundState", r.soundState);
      store.setInt("musicState", r.musicState);
    }
    // 14 s of game time: the truck's siren as the level starts, then the theme alone while the
    // bot's crew gets to work.
    script += "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + (dir / (std::string(r.name) + ".raw")).string() + " " +
              FIRECREW_BINARY + " --autoplay --data-dir " + data.string() + " --screenshot " +
              (dir / (std::string(r.name) + ".png")).string() + " --at 14 & ";
  }
  script += "wait";
  const fs::path scriptFile = dir / "play.sh";
  std::ofstream(scriptFile) << script << "\n";
  const fc::test::ShellResult run = fc::test::runShell("xvfb-run -a -s '-screen 0 1280x1400x24' sh " + scriptFile.string());
  ASSERT_EQ(run.status, 0) << run.output;

  const std::vector<double> on = loudnessOf(dir / "on.raw");
  const std::vector<double> soundOff = loudnessOf(dir / "soundoff.raw");
  const std::vector<double> musicOff = loudnessOf(dir / "musicoff.raw");
  for (const auto* capture : {&on, &soundOff, &musicOff})
    ASSERT_GE(capture->size() * kWindow, 12.0) << "the capture should cover the run\n" << run.output;

  // Both on: the siren, then the theme under everything once the level runs.
  EXPECT_GT(loudest(on), 1500);
  EXPECT_GT(audibleShare(on, 4, 12), 0.9) << audibleShare(on, 4, 12);
  // Sound off: not one sample leaves the mixer.
  EXPECT_EQ(loudest(soundOff), 0.0);
  // Music off: the effects still sound (the siren at the start), but the level plays
  // mostly in silence between them.
  EXPECT_GT(loudest(musicOff), 1500);
  EXPECT_LT(audibleShare(musicOff, 4, 12), 0.5) << audibleShare(musicOff, 4, 12);
  fs::remove_all(dir);
}

}  // namespace
