// The real executable, run as child processes of this harness:
//   simulation  `firecrew --headless --autoplay` from an empty store plays level 1 until the
//               bot reports the level cleared (or 900 s of game time): game seconds per CPU
//               second of the child (user + system time from wait4, process start included)
//   headless    peak resident memory of those runs (ru_maxrss of the child)
//   windowed    `firecrew --screenshot FILE --at 0`: wall time from spawn to exit, i.e.
//               process start, window and GL set-up, content load, the first frame drawn,
//               read back and written as PNG, and teardown; and its peak resident memory.
//               The PNG write is timed on its own here (the same image, decoded and written
//               again with the game's writer) so it can be told apart. Beside each, the bare
//               SDL2 + GL program (render_bare_present_bench: window, clear, present, exit) on
//               the same display, the figure the game's start is measured against.
//   level       `firecrew --autoplay --seconds S`: the bot plays level 1 in a visible window
//               with sound (SDL's dummy output when no driver is asked for, so the clips are
//               loaded and mixed as on a machine with a sound card) for S seconds of game time
//               in real time, every frame drawn and presented as in play: the peak resident
//               memory (VmHWM, ru_maxrss of the child) of a level played in a window. S is the
//               whole level (until the headless run's clearing time and a few seconds of its
//               card) unless --level-seconds says otherwise.
//   quit        `firecrew --autoplay` in a window gets SIGTERM after 4 s of play: wall time
//               from the signal to the exit, with SDL's dummy sound output and without any.
//   first frame `firecrew --autoplay --frame-times FILE`: process start (the spawn) to the
//               first presented frame, which the game writes on the monotonic clock, against
//               the bare program's own first present, alternated round by round.
//   play        `firecrew --autoplay --seconds S --window WxH --frame-times FILE`, back to back
//               (--uncapped) and paced at 60 Hz as the game runs, at 540 x 1170 and 1080 x 1920:
//               each presented frame's time (frame start to the return of its present) from 3 s
//               after the first present on, against the bare program presenting a window of
//               the same size the same way (--frames N [--paced]) right after it.
// The windowed runs need a display: run this under xvfb-run (they are skipped without one).
// A first headless run finds when the level is cleared; the timed runs then play exactly
// that long, so every one of them does the same work and the rate is for a whole level.
//
//   xvfb-run -a -s '-screen 0 1200x2000x24' build/bench/game_process_bench [--rounds N] [--app PATH]
//       [--level-seconds S] [--play-seconds S] [--window-only]
// --window-only runs only the first frame and the play (S = 30 unless given; 0 leaves the
// play out).
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "bench/level_fixture.h"
#include "platform/core/log.h"
#include "platform/render/png_writer.h"

#ifndef FIRECREW_APP_PATH
#error "bench/CMakeLists.txt defines FIRECREW_APP_PATH for the benches"
#endif

extern char** environ;

namespace fc::bench {
namespace {

// The windowed level run goes on this long past the clearing, so the cleared card is shown.
constexpr double kCardSeconds = 5.0;

namespace fs = std::filesystem;

struct ChildRun {
  bool ran = false;
  double spawnUs = 0;  // nowUs() just before the spawn: the monotonic clock the children write
  int exitStatus = -1;  // -1 when killed by a signal
  double wallMs = 0;
  double cpuSeconds = 0;  // user + system
  long maxRssKb = 0;
  std::string out;  // stdout
  std::string err;  // stderr
};

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `args` (args[0] the program) with stdout and stderr to files in `dir`; the child's own
// resource use comes from wait4, so earlier children do not blur it.
ChildRun runChild(const std::vector<std::string>& args, const fs::path& dir) {
  ChildRun r;
  const fs::path outPath = dir / "stdout.txt", errPath = dir / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const double start = nowUs();
  r.spawnUs = start;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "bench: cannot start %s: %s\n", argv[0], std::strerror(spawned));
    return r;
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return r;
  r.wallMs = (nowUs() - start) / 1000.0;
  r.ran = true;
  r.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  r.maxRssKb = usage.ru_maxrss;
  r.out = readAll(outPath);
  r.err = readAll(errPath);
  return r;
}

// A fresh, empty folder for one run's store (and screenshot).
fs::path freshDir(const fs::path& root, const std::string& name) {
  fs::path d = root / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Game time of the bot's first clear line ("  235.9s  level 1 cleared at 235.9 s ..."), or -1.
double clearedAt(const std::string& out) {
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line))
    if (line.find(" cleared at ") != std::string::npos) return std::atof(line.c_str());
  return -1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
double best(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
double worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

bool failed(const ChildRun& r, const char* what) {
  if (r.ran && r.exitStatus == 0) return false;
  std::fprintf(stderr, "bench: %s failed (exit %d): %s\n", what, r.exitStatus, r.err.c_str());
  return true;
}

int headless(const std::string& app, const fs::path& root, int rounds, double& levelCleared) {
  constexpr double kCap = 900.0;
  const fs::path first = freshDir(root, "find");
  const ChildRun probe = runChild({app, "--headless", "--autoplay", "--seconds", "900", "--data-dir", first}, first);
  if (failed(probe, "the headless run")) return 2;
  const double cleared = clearedAt(probe.out);
  levelCleared = cleared;
  // The line shows tenths of a second: run a tenth longer so the clearing frame is inside.
  const double seconds = cleared > 0 ? std::min(kCap, cleared + 0.1) : kCap;

  std::vector<double> rate, cpu, rss;
  bool allCleared = true;
  for (int r = 0; r < rounds; ++r) {
    const fs::path d = freshDir(root, "run" + std::to_string(r));
    const ChildRun run = runChild({app, "--headless", "--autoplay", "--seconds", std::to_string(seconds), "--data-dir", d}, d);
    if (failed(run, "the headless run")) return 2;
    allCleared = allCleared && (cleared < 0 || clearedAt(run.out) > 0);
    cpu.push_back(run.cpuSeconds);
    rate.push_back(seconds / std::max(run.cpuSeconds, 1e-3));
    rss.push_back(static_cast<double>(run.maxRssKb) / 1024.0);
  }
  if (cleared > 0)
    std::printf("level 1 with the bot: cleared at %.1f s of game time\n", cleared);
  else
    std::printf("level 1 with the bot: not cleared within %.0f s of game time; the figures are for %.0f s\n", kCap, kCap);
  if (!allCleared) std::printf("  (a timed run did not reach \"level cleared\": the bot's play was not repeatable)\n");
  std::printf("  simulation speed: %.0f game s per CPU s (median; best %.0f), CPU %.3f s per run (median)\n",
              median(rate), worst(rate), median(cpu));
  std::printf("  900 s run (level and the idle after it): %.3f CPU s, %.0f game s per CPU s\n", probe.cpuSeconds,
              kCap / std::max(probe.cpuSeconds, 1e-3));
  std::printf("  peak memory headless: %.1f MiB (max of %d runs; 900 s run %.1f MiB)\n", worst(rss), rounds,
              static_cast<double>(probe.maxRssKb) / 1024.0);
  return 0;
}

// Decodes the screenshot and writes it again with the game's PNG writer: the part of the
// windowed run's wall time that is the screenshot itself.
double pngWriteMs(const fs::path& png, const fs::path& dir, int& w, int& h) {
  int channels = 0;
  stbi_uc* pixels = stbi_load(png.c_str(), &w, &h, &channels, 4);
  if (!pixels) return -1;
  std::vector<uint8_t> rgba(pixels, pixels + static_cast<size_t>(w) * h * 4);
  stbi_image_free(pixels);
  std::vector<double> ms;
  for (int i = 0; i < 3; ++i) {
    const double at = nowUs();
    if (!writePng((dir / "again.png").string(), rgba, w, h, nullptr)) return -1;
    ms.push_back((nowUs() - at) / 1000.0);
  }
  return median(ms);
}

int windowed(const std::string& app, const fs::path& root, int rounds) {
  if (!std::getenv("DISPLAY")) {
    std::printf("windowed: skipped (no DISPLAY; run this bench under xvfb-run)\n");
    return 0;
  }
  std::vector<double> wall, rss, bare, bareRss;
  fs::path lastShot, lastDir;
  for (int r = 0; r < rounds; ++r) {
    const fs::path d = freshDir(root, "shot" + std::to_string(r));
    const ChildRun run = runChild({app, "--screenshot", d / "shot.png", "--at", "0", "--data-dir", d}, d);
    if (failed(run, "the screenshot run")) return 2;
    wall.push_back(run.wallMs);
    rss.push_back(static_cast<double>(run.maxRssKb) / 1024.0);
    lastShot = d / "shot.png";
    lastDir = d;
    // The bare SDL2 + GL program on the same display, between the game's runs.
    const ChildRun plain = runChild({FIRECREW_BARE_PATH}, d);
    if (failed(plain, "the bare clear-and-present program")) return 2;
    bare.push_back(plain.wallMs);
    bareRss.push_back(static_cast<double>(plain.maxRssKb) / 1024.0);
  }
  int w = 0, h = 0;
  const double png = pngWriteMs(lastShot, lastDir, w, h);
  std::printf("windowed, --screenshot at 0 s (%s):\n", std::getenv("DISPLAY"));
  std::printf("  process start to exit after the first drawn frame: %.0f ms (median; best %.0f) over %d runs\n",
              median(wall), best(wall), rounds);
  if (png >= 0)
    std::printf("  of which the %dx%d PNG write: %.0f ms (the same image written again here)\n", w, h, png);
  std::printf("  bare SDL2 + GL program (window, clear, present, exit): %.0f ms (median; best %.0f)\n", median(bare),
              best(bare));
  const double firstFrame = median(wall) - std::max(png, 0.0);
  std::printf("  game to its first presented frame (less the PNG write) / bare: %.0f / %.0f ms = %.2fx\n", firstFrame,
              median(bare), firstFrame / median(bare));
  std::printf("  peak memory windowed: %.1f MiB (max of %d runs); the bare program's: %.1f MiB\n", worst(rss), rounds,
              worst(bareRss));
  return 0;
}

// Level 1 played by the bot in a window for `seconds` of game time; 0 skips it.
int windowedLevel(const std::string& app, const fs::path& root, double seconds) {
  if (!std::getenv("DISPLAY") || seconds <= 0) return 0;
  const bool setDriver = std::getenv("SDL_AUDIODRIVER") == nullptr;
  if (setDriver) setenv("SDL_AUDIODRIVER", "dummy", 1);
  const fs::path d = freshDir(root, "level");
  char limit[32];
  std::snprintf(limit, sizeof limit, "%.1f", seconds);
  const ChildRun run = runChild({app, "--autoplay", "--seconds", limit, "--data-dir", d}, d);
  if (setDriver) unsetenv("SDL_AUDIODRIVER");
  if (failed(run, "the windowed level run")) return 2;
  const double cleared = clearedAt(run.out);
  std::printf("windowed level 1 with the bot and sound, every frame drawn and presented, %.0f s of game time",
              seconds);
  if (cleared > 0) std::printf(" (cleared at %.1f s)", cleared);
  std::printf(":\n");
  std::printf("  peak memory (VmHWM): %.1f MiB; wall %.1f s\n", static_cast<double>(run.maxRssKb) / 1024.0,
              run.wallMs / 1000.0);
  // What any program pays that draws with shaders on this driver, at the game's window size.
  const ChildRun floor = runChild({FIRECREW_BARE_PATH, "--shade"}, d);
  if (failed(floor, "the bare program with one shader")) return 2;
  std::printf("  the bare SDL2 + GL program drawing one shaded triangle: %.1f MiB\n",
              static_cast<double>(floor.maxRssKb) / 1024.0);
  return 0;
}

// Quit to exit: `firecrew --autoplay` plays in a window for `playMs`, then gets SIGTERM (the
// same path as the window's close button or Ctrl+Q: the loop ends, the game saves, everything
// is torn down); the figure is the wall time from the signal to the process's exit. With
// `audioDriver` null SDL's default output is used; with a driver that does not exist the game
// opens no sound output at all, which shows what the audio adds to a quit.
double quitMs(const std::string& app, const fs::path& dir, const char* audioDriver, int playMs) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = before ? before : "";
  if (audioDriver) setenv("SDL_AUDIODRIVER", audioDriver, 1);
  const std::string dataDir = dir.string();
  const char* argv[] = {app.c_str(), "--autoplay", "--data-dir", dataDir.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, (dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (audioDriver) before ? setenv("SDL_AUDIODRIVER", saved.c_str(), 1) : unsetenv("SDL_AUDIODRIVER");
  if (spawned != 0) return -1;
  usleep(static_cast<useconds_t>(playMs) * 1000);
  const double at = nowUs();
  kill(pid, SIGTERM);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return (nowUs() - at) / 1000.0;
}

int quitting(const std::string& app, const fs::path& root, int rounds) {
  if (!std::getenv("DISPLAY")) return 0;
  std::vector<double> sound, silent;
  for (int r = 0; r < rounds; ++r) {
    const double withSound = quitMs(app, freshDir(root, "quit" + std::to_string(r)), "dummy", 4000);
    const double without = quitMs(app, freshDir(root, "quitsilent" + std::to_string(r)), "none", 4000);
    if (withSound < 0 || without < 0) {
      std::fprintf(stderr, "bench: a quit run did not exit cleanly\n");
      return 2;
    }
    sound.push_back(withSound);
    silent.push_back(without);
  }
  std::printf("quit, SIGTERM after 4 s of play in a window to the process's exit (%d runs each, alternated):\n", rounds);
  std::printf("  with sound (SDL's dummy output): %.1f ms (median; best %.1f)\n", median(sound), best(sound));
  std::printf("  without a sound output: %.1f ms (median; best %.1f)\n", median(silent), best(silent));
  return 0;
}

// ---- Real play in a window: frame times and the first presented frame ----
//
// The game writes its presented frames with --frame-times (when the first frame was presented
// on the monotonic clock, then each frame's start and its time from the frame's start to the
// return of its present); the bare program writes the same file. Both run on the same display,
// one after the other, round by round.

struct FrameFile {
  double firstPresentUs = -1;
  std::vector<double> frameUs;  // frames that began at or after the warm-up
  long redrawn = 0;             // of them, the frames that drew the kept picture anew
};

FrameFile readFrameTimes(const fs::path& path, double warmupMs) {
  FrameFile f;
  std::ifstream in(path);
  std::string key;
  long long frames = 0;
  if (!(in >> key >> f.firstPresentUs) || key != "first_present_us") return {};
  if (!(in >> key >> frames) || key != "frames") return {};
  // Each frame: start, time and (from builds that report it) whether it redrew the kept picture.
  std::string line;
  while (std::getline(in, line)) {
    double at = 0, us = 0;
    int redrawn = 0;
    if (std::sscanf(line.c_str(), "%lf %lf %d", &at, &us, &redrawn) < 2 || at < warmupMs) continue;
    f.frameUs.push_back(us);
    f.redrawn += redrawn;
  }
  return f;
}

double mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

struct PlayedFrames {
  std::vector<double> gameMedian, gameMean, gameP90, bareMedian, bareMean, gameRss, bareRss;
  long frames = 0, redrawn = 0;
};

// Frames of the game's window while the bot plays, the level loaded (3 s after the first
// present), against the bare program's clear-and-present of a window of the same size.
constexpr double kPlayWarmupMs = 3000;

int playedFrames(const std::string& app, const fs::path& root, int w, int h, bool paced, double seconds,
                 int rounds, PlayedFrames& out) {
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  for (int r = 0; r < rounds; ++r) {
    const fs::path d = freshDir(root, "frames" + std::to_string(r));
    char limit[32];
    std::snprintf(limit, sizeof limit, "%.1f", seconds);
    std::vector<std::string> game = {app, "--autoplay", "--seconds", limit, "--window", size,
                                     "--data-dir", d / "data", "--frame-times", d / "game.txt"};
    if (!paced) game.push_back("--uncapped");
    const ChildRun played = runChild(game, d);
    if (failed(played, "the windowed play")) return 2;
    const FrameFile g = readFrameTimes(d / "game.txt", kPlayWarmupMs);
    // The bare program presents as many frames as a paced second or two would hold.
    const int bareFrames = paced ? 600 : 3000;
    std::vector<std::string> bare = {FIRECREW_BARE_PATH, std::to_string(w), std::to_string(h), "--frames",
                                     std::to_string(bareFrames), "--frame-times", d / "bare.txt"};
    if (paced) bare.push_back("--paced");
    const ChildRun plain = runChild(bare, d);
    if (failed(plain, "the bare clear-and-present program")) return 2;
    const FrameFile b = readFrameTimes(d / "bare.txt", paced ? 1000 : 200);
    if (g.frameUs.empty() || b.frameUs.empty()) {
      std::fprintf(stderr, "bench: no frame times from the %s run\n", g.frameUs.empty() ? "game's" : "bare");
      return 2;
    }
    out.gameMedian.push_back(median(g.frameUs) / 1000.0);
    out.gameMean.push_back(mean(g.frameUs) / 1000.0);
    out.gameP90.push_back(percentile(g.frameUs, 0.9) / 1000.0);
    out.bareMedian.push_back(median(b.frameUs) / 1000.0);
    out.bareMean.push_back(mean(b.frameUs) / 1000.0);
    out.gameRss.push_back(static_cast<double>(played.maxRssKb) / 1024.0);
    out.bareRss.push_back(static_cast<double>(plain.maxRssKb) / 1024.0);
    out.frames += static_cast<long>(g.frameUs.size());
    out.redrawn += g.redrawn;
  }
  return 0;
}

int windowPlay(const std::string& app, const fs::path& root, int rounds, double seconds) {
  if (!std::getenv("DISPLAY") || seconds <= 0) return 0;
  const bool setDriver = std::getenv("SDL_AUDIODRIVER") == nullptr;
  if (setDriver) setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::printf("window frames in real play: the bot plays level 1 for %.0f s (frames from 3 s after the first present), "
              "beside the bare clear-and-present of the same window; per round, then over %d rounds\n",
              seconds, rounds);
  int status = 0;
  for (auto [w, h] : {std::pair{540, 1170}, std::pair{1080, 1920}}) {
    for (bool paced : {false, true}) {
      PlayedFrames f;
      status = playedFrames(app, root, w, h, paced, seconds, rounds, f);
      if (status != 0) break;
      std::vector<double> ratio, ratioMean;
      for (size_t i = 0; i < f.gameMedian.size(); ++i) {
        ratio.push_back(f.gameMedian[i] / f.bareMedian[i]);
        ratioMean.push_back(f.gameMean[i] / f.bareMean[i]);
      }
      std::printf("  %dx%d %s: frame %.2f ms (median; mean %.2f, 90th %.2f) vs bare %.2f ms (mean %.2f): "
                  "%.2fx (rounds %.2f-%.2fx; by means %.2fx); %ld frames, %.1f %% of them redrew the kept picture; peak "
                  "memory %.1f MiB, bare %.1f\n",
                  w, h, paced ? "paced at 60 Hz" : "back to back", median(f.gameMedian), median(f.gameMean),
                  median(f.gameP90), median(f.bareMedian), median(f.bareMean), median(ratio), best(ratio),
                  worst(ratio), median(ratioMean), f.frames, 100.0 * static_cast<double>(f.redrawn) / std::max(1L, f.frames),
                  worst(f.gameRss), worst(f.bareRss));
    }
    if (status != 0) break;
  }
  if (setDriver) unsetenv("SDL_AUDIODRIVER");
  return status;
}

// Process start to the first presented frame, the game (windowed, the bot playing, as a
// player starts it) against the bare program, alternated.
int firstFrame(const std::string& app, const fs::path& root, int rounds) {
  if (!std::getenv("DISPLAY")) return 0;
  const bool setDriver = std::getenv("SDL_AUDIODRIVER") == nullptr;
  if (setDriver) setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::vector<double> game, bare, ratio;
  int status = 0;
  for (int r = 0; r < rounds && status == 0; ++r) {
    const fs::path d = freshDir(root, "first" + std::to_string(r));
    const ChildRun started = runChild({app, "--autoplay", "--seconds", "0.5", "--data-dir", d / "data",
                                       "--frame-times", d / "game.txt"}, d);
    const ChildRun plain = runChild({FIRECREW_BARE_PATH, "--frame-times", d / "bare.txt"}, d);
    if (failed(started, "the windowed start") || failed(plain, "the bare clear-and-present program")) {
      status = 2;
      break;
    }
    const FrameFile g = readFrameTimes(d / "game.txt", 0), b = readFrameTimes(d / "bare.txt", 0);
    if (g.firstPresentUs < 0 || b.firstPresentUs < 0) {
      std::fprintf(stderr, "bench: no first present in the frame times\n");
      status = 2;
      break;
    }
    game.push_back((g.firstPresentUs - started.spawnUs) / 1000.0);
    bare.push_back((b.firstPresentUs - plain.spawnUs) / 1000.0);
    ratio.push_back(game.back() / bare.back());
  }
  if (setDriver) unsetenv("SDL_AUDIODRIVER");
  if (status != 0) return status;
  std::printf("process start to the first presented frame (540x1170, the bot playing): %.0f ms (median; best %.0f) vs "
              "the bare program's %.0f ms (best %.0f): %.2fx (rounds %.2f-%.2fx, %d rounds)\n",
              median(game), best(game), median(bare), best(bare), median(ratio), best(ratio), worst(ratio), rounds);
  return 0;
}

}  // namespace
}  // namespace fc::bench

int main(int argc, char** argv) {
  using namespace fc::bench;
  int rounds = 5;
  std::string app = FIRECREW_APP_PATH;
  double levelSeconds = -1;  // the whole level: until it is cleared and its card shown
  double playSeconds = 30;   // each windowed play whose frames are timed
  bool onlyWindow = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--app") == 0 && i + 1 < argc) {
      app = argv[++i];
    } else if (std::strcmp(argv[i], "--level-seconds") == 0 && i + 1 < argc) {
      levelSeconds = std::max(0.0, std::atof(argv[++i]));
    } else if (std::strcmp(argv[i], "--play-seconds") == 0 && i + 1 < argc) {
      playSeconds = std::max(0.0, std::atof(argv[++i]));
    } else if (std::strcmp(argv[i], "--window-only") == 0) {
      onlyWindow = true;
    } else {
      std::fprintf(stderr, "usage: %s [--rounds N] [--app PATH] [--level-seconds S] [--play-seconds S] [--window-only]\n",
                   argv[0]);
      return 2;
    }
  }
  fc::log::setEcho(false);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it is measured, also into a file
  std::error_code ec;
  const fs::path root = fs::temp_directory_path(ec) / ("firecrew_process_bench_" + std::to_string(getpid()));
  fs::create_directories(root, ec);
  double cleared = -1;
  if (onlyWindow) {
    int status = firstFrame(app, root, rounds);
    if (status == 0) status = windowPlay(app, root, rounds, playSeconds);
    fs::remove_all(root, ec);
    return status;
  }
  int status = headless(app, root, rounds, cleared);
  if (status == 0) status = windowed(app, root, rounds);
  if (status == 0) status = quitting(app, root, rounds);
  if (status == 0) status = firstFrame(app, root, rounds);
  if (status == 0) status = windowPlay(app, root, rounds, playSeconds);
  if (levelSeconds < 0) levelSeconds = cleared > 0 ? cleared + kCardSeconds : 300;
  if (status == 0) status = windowedLevel(app, root, levelSeconds);
  fs::remove_all(root, ec);
  return status;
}
