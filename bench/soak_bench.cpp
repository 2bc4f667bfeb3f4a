// soak_bench: hours of game time headless with the player bot across every level, starting
// over at level 1 after the last one, from an empty store in a temporary data folder. Prints
// one line per sample and a summary; exits 0 with "soak ok", 1 naming the failed check, 2 on
// a wrong option. See tests/support/soak_run.h for what is sampled and checked.
//
//   soak_bench [--hours H] [--sample-minutes M] [--warmup-minutes W] [--seed N] [--verbose]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/level_fixture.h"
#include "platform/core/log.h"
#include "tests/support/soak_run.h"

namespace {

void usage(std::FILE* to) {
  std::fprintf(to,
               "usage: soak_bench [--hours H] [--sample-minutes M] [--warmup-minutes W] [--seed N] [--verbose]\n"
               "  --hours H           game time to play (default 8)\n"
               "  --sample-minutes M  game minutes between samples (default 10)\n"
               "  --warmup-minutes W  least game time before the checks begin; warm-up also takes\n"
               "                      one full cycle of the levels (default 240: memory settles\n"
               "                      over the first few hours of cycles)\n"
               "  --seed N            engine and ad network seed (default 12345)\n"
               "  --verbose           print the bot's play log and every warning as it comes\n");
}

bool number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0' && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  double hours = 8, sampleMinutes = 10, warmupMinutes = 240, seed = 12345;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    double* target = nullptr;
    if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
      usage(stdout);
      return 0;
    }
    if (!std::strcmp(a, "--verbose")) {
      verbose = true;
      continue;
    }
    if (!std::strcmp(a, "--hours")) target = &hours;
    else if (!std::strcmp(a, "--sample-minutes")) target = &sampleMinutes;
    else if (!std::strcmp(a, "--warmup-minutes")) target = &warmupMinutes;
    else if (!std::strcmp(a, "--seed")) target = &seed;
    if (!target || i + 1 >= argc || !number(argv[i + 1], *target)) {
      std::fprintf(stderr, "soak_bench: %s %s: expected one of the options below with a number >= 0\n", a,
                   i + 1 < argc ? argv[i + 1] : "");
      usage(stderr);
      return 2;
    }
    ++i;
  }
  if (sampleMinutes <= 0) {
    std::fprintf(stderr, "soak_bench: --sample-minutes must be above 0\n");
    return 2;
  }

  namespace fs = std::filesystem;
  const fs::path dataDir = fs::temp_directory_path() / ("fc_soak_" + std::to_string(::getpid()));
  fs::remove_all(dataDir);
  fs::create_directories(dataDir);

  fc::log::setEcho(verbose);  // the warnings are counted in the summary
  fc::soak::Options options;
  options.contentDir = fc::bench::contentDir();
  options.dataDir = dataDir.string();
  options.gameSeconds = hours * 3600;
  options.sampleSeconds = sampleMinutes * 60;
  options.warmupSeconds = warmupMinutes * 60;
  options.seed = static_cast<uint64_t>(seed);
  options.onSample = [](const fc::soak::Sample& s) {
    std::printf("%s\n", fc::soak::formatSample(s).c_str());
    std::fflush(stdout);
  };
  if (verbose) options.botOutput = [](const std::string& line) { std::printf("%s\n", line.c_str()); };

  std::printf("soak: %.2f h of game time, a sample every %.1f game minutes, seed %.0f, data in %s\n", hours,
              sampleMinutes, seed, dataDir.string().c_str());
  const fc::soak::Report report = fc::soak::run(options);
  if (verbose)
    for (const fc::soak::Sample& s : report.cycleStarts) std::printf("start over %s\n", fc::soak::formatSample(s).c_str());
  std::printf("%s", fc::soak::formatSummary(report).c_str());
  fs::remove_all(dataDir);
  return report.ok() ? 0 : 1;
}
