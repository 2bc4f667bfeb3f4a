// A quit signal ends a running game with its save, even when its console output goes to a
// pipe that nobody reads (a terminal multiplexer gone, a log reader stuck).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/prefs/prefs_store.h"
#include "tests/support/store_files.h"

namespace fc {
namespace {

using namespace std::chrono_literals;

// Starts the game headless with stdout and stderr on a pipe that is already full and never
// read, so any output it flushes waits for ever. The pid; `readEnd` stays open meanwhile.
pid_t startGameOnAFullPipe(const std::string& dataDir, int& readEnd) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  const std::string block(4096, '.');
  while (write(fds[1], block.data(), block.size()) > 0) {
  }
  fcntl(fds[1], F_SETFL, 0);  // the game gets an ordinary, blocking pipe
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    execl(FIRECREW_BINARY, "firecrew", "--headless", "--autoplay", "--data-dir", dataDir.c_str(), nullptr);
    _exit(127);
  }
  close(fds[1]);
  readEnd = fds[0];
  return pid;
}

// The exit status, or -1 when the process had to be killed after `limit`.
int waitOrKill(pid_t pid, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < until) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(50ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

TEST(QuitSignalTest, EndsTheGameWithItsSaveWhileItsOutputCannotBeWritten) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    const std::filesystem::path dir = test::makeScratchDir("quit_signal_test");
    ASSERT_FALSE(dir.empty());
    int readEnd = -1;
    const pid_t pid = startGameOnAFullPipe((dir / "data").string(), readEnd);
    ASSERT_GT(pid, 0);
    // The level's first analytics event comes once its progress is loaded; play lines then
    // wait in the game's output buffer, to be written at the end.
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (!std::filesystem::exists(dir / "data" / "analytics.jsonl") && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(50ms);
    }
    std::this_thread::sleep_for(1s);
    kill(pid, signal);
    EXPECT_EQ(waitOrKill(pid, 20s), 0) << "the game ended as a player's quit does";
    close(readEnd);
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open((dir / "data").string()));
    EXPECT_EQ(prefs.getInt("gamelevel", 0), 1);
    EXPECT_NE(prefs.getString("exittime", ""), "") << "saved on the way out";
    test::removeScratchDir(dir);
  }
}

}  // namespace
}  // namespace fc
