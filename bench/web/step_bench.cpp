// The engine's step per frame with the autoplay bot playing level 1 headless from an empty
// store, at 60 steps a game second. The same source is built natively and for the browser
// (bench/web/run.sh runs both), so the two figures step the same level, seed and frames; the
// bot's play log is hashed so a run can show it played the same game.
//
//   web_step_bench [--frames N] [--seed S] [--settle N]
// prints one line:
//   step frames=N seed=S us_per_step=X total_ms=Y settle_ms=Z game_s=T bot_lines=L play_hash=H
// The level's start-up frames (its record, its navigation mesh) are stepped first and timed on
// their own (`--settle`, 120 frames unless given), so the figure is a steady frame's.
// A browser's clock is coarse (0.1 ms without cross-origin isolation), so the frames are
// timed together, never one by one.
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/autoplay_bot.h"
#include "bench/level_fixture.h"

namespace {

struct Options {
  int frames = 12000;  // 200 s of game time: level 1 played, short of its end (the next level's load)
  uint64_t seed = 7;
  int settle = 120;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--frames" && i + 1 < argc) {
      o.frames = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--settle" && i + 1 < argc) {
      o.settle = std::max(0, std::atoi(argv[++i]));
    } else if (arg == "--seed" && i + 1 < argc) {
      o.seed = std::strtoull(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: %s [--frames N] [--seed S] [--settle N]\n", argv[0]);
      std::exit(2);
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  fc::Engine engine;
  fc::HeadlessRunner runner(engine);
  uint64_t hash = 1469598103934665603ull;  // FNV-1a over the bot's lines
  int lines = 0;
  fc::startGame(engine, fc::bench::buildList(), {fc::bench::contentDir(), options.seed});
  auto& bot = engine.system<fc::AutoplayBot>();
  bot.seed(options.seed);
  bot.output = [&](const std::string& line) {
    ++lines;
    for (unsigned char c : line) hash = (hash ^ c) * 1099511628211ull;
  };
  while (!fc::AllWorkerController::Instance && engine.time.now < 10.0 && !engine.sceneLoadFailed()) runner.step();
  if (!fc::AllWorkerController::Instance) {
    std::fprintf(stderr, "web_step_bench: no level loaded\n");
    return 2;
  }
  const double settleStart = fc::bench::nowUs();
  runner.stepFrames(options.settle);
  const double start = fc::bench::nowUs();
  runner.stepFrames(options.frames);
  const double spent = fc::bench::nowUs() - start;
  std::printf(
      "step frames=%d seed=%llu us_per_step=%.3f total_ms=%.2f settle_ms=%.2f game_s=%.1f bot_lines=%d play_hash=%016llx\n",
      options.frames, static_cast<unsigned long long>(options.seed), spent / options.frames, spent / 1000.0,
      (start - settleStart) / 1000.0, engine.time.now, lines, static_cast<unsigned long long>(hash));
  std::fflush(stdout);
  return 0;
}
