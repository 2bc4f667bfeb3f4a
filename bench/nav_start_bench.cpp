// What keeping the navigation mesh between starts saves: the real executable's short headless
// run (`firecrew --headless --autoplay --seconds S` from an empty store, level 1), as child
// processes of this harness, in two kinds of round that alternate:
//   built   an empty cache folder (XDG_CACHE_HOME): the mesh is built with Recast, as every
//           start did before meshes were kept (and written to the folder, as a first start does)
//   kept    the folder the previous start filled: the mesh is read from its file
// Each figure is the child's user + system CPU time (wait4), process start included; the
// difference is what the mesh build costs a start.
//
//   build/bench/nav_start_bench [--rounds N] [--seconds S]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifndef FIRECREW_APP_PATH
#error "bench/CMakeLists.txt defines FIRECREW_APP_PATH for the benches"
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The child's CPU seconds, or a negative number when it did not run to a clean exit.
double runGame(const fs::path& cache, const fs::path& data, double seconds) {
  fs::remove_all(data);
  std::vector<std::string> env{"XDG_CACHE_HOME=" + cache.string()};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "XDG_CACHE_HOME=", 15) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{FIRECREW_APP_PATH, "--headless", "--autoplay", "--seconds", std::to_string(seconds),
                                "--data-dir", data.string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 15;
  double seconds = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(0.1, std::atof(argv[i + 1]));
  }
  const fs::path root = fs::temp_directory_path() / ("fc_nav_start_bench_" + std::to_string(::getpid()));
  const fs::path data = root / "data";
  std::vector<double> built, kept;
  for (int r = 0; r < rounds; ++r) {
    const fs::path cache = root / ("cache" + std::to_string(r));
    const double b = runGame(cache, data, seconds);  // empty folder: builds, then keeps the mesh
    const double k = runGame(cache, data, seconds);  // the same folder: reads the kept mesh
    if (b < 0 || k < 0) {
      std::fprintf(stderr, "bench: a run of %s failed\n", FIRECREW_APP_PATH);
      fs::remove_all(root);
      return 1;
    }
    built.push_back(b);
    kept.push_back(k);
    fs::remove_all(cache);
  }
  fs::remove_all(root);
  const double mb = median(built), mk = median(kept);
  std::printf("headless start + %.0f s of level 1 with the bot, CPU s per run (median of %d)\n", seconds, rounds);
  std::printf("  mesh built  %.4f s (best %.4f)\n", mb, *std::min_element(built.begin(), built.end()));
  std::printf("  mesh kept   %.4f s (best %.4f)\n", mk, *std::min_element(kept.begin(), kept.end()));
  std::printf("  saved       %.4f s a start, %.1f %% of the run\n", mb - mk, mb > 0 ? 100.0 * (mb - mk) / mb : 0.0);
  return 0;
}
