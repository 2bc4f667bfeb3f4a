// The save record survives the game being killed at any moment: a child process saves the
// progress record over and over and is killed with SIGKILL at random points; every reopen
// must find one whole record, the last one the child saw committed or the one it was writing.
// And the whole game, played by the chaos player, killed the same way and started again on
// the same data folder, breaks none of the game's invariants across the restarts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"
#include "tests/support/shell_run.h"
#include "tests/support/store_files.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using test::integrityCheck;
using test::recordOf;
using test::saveRecord;

// Child: once the store is open, sends the stored counter on `ackFd`, then saves counters
// from one past it upward, acknowledging each committed one, until it is killed.
[[noreturn]] void saveUntilKilled(const fs::path& dir, int ackFd) {
  log::setEcho(false);
  PrefsStore prefs;
  if (!prefs.open(dir.string()) || !prefs.isPersistent()) _exit(3);
  const int start = prefs.getInt("gamelevel", 0);
  if (write(ackFd, &start, sizeof start) != static_cast<ssize_t>(sizeof start)) _exit(4);  // ready
  for (int counter = start + 1;; ++counter) {
    if (!saveRecord(prefs, counter)) _exit(5);
    if (write(ackFd, &counter, sizeof counter) != static_cast<ssize_t>(sizeof counter)) _exit(4);
  }
}

// Reads every acknowledgement waiting in the pipe; returns the highest, or `last` if none.
int drainAcks(int fd, int last) {
  int counter = 0;
  while (read(fd, &counter, sizeof counter) == static_cast<ssize_t>(sizeof counter)) last = std::max(last, counter);
  return last;
}

// Forks a child that runs `writer(dir, ackFd)` until it is killed. Returns its pid and, in
// `ackFd`, the read end of the pipe it acknowledges on; -1 if the pipe or the fork failed.
pid_t forkWriter(void (*writer)(const fs::path&, int), const fs::path& dir, int& ackFd) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    writer(dir, fds[1]);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return -1;
  }
  ackFd = fds[0];
  return pid;
}

// Kills and reaps the child if a failed assertion leaves the round early.
class ChildGuard {
 public:
  explicit ChildGuard(pid_t pid) : pid_(pid) {}
  ~ChildGuard() {
    if (pid_ > 0) kill();
  }
  ChildGuard(const ChildGuard&) = delete;
  ChildGuard& operator=(const ChildGuard&) = delete;
  /// SIGKILL and wait; the wait status.
  int kill() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
};

class SaveCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::makeScratchDir("save_crash_test");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { test::removeScratchDir(dir_); }
  fs::path dir_;
};

TEST_F(SaveCrashTest, KilledMidSaveLeavesTheLastOrTheInFlightRecordWhole) {
  constexpr int kRounds = 300;
  std::mt19937 rng(20260314);
  std::uniform_int_distribution<int> delayUs(0, 5000);
  int acked = 0;          // highest counter known committed, over all rounds
  int stored = 0;         // what the last reopen found
  int inFlightHits = 0;   // kills after a commit but before its acknowledgement
  int midWriteKills = 0;  // kills that left a journal to roll back
  for (int round = 0; round < kRounds && !HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ackFd = -1;
    const pid_t pid = forkWriter(saveUntilKilled, dir_, ackFd);
    ASSERT_GE(pid, 0);
    ChildGuard child(pid);
    // Kill at a random point of the save loop, not of the open before it.
    int start = -1;
    const bool ready = read(ackFd, &start, sizeof start) == static_cast<ssize_t>(sizeof start);
    if (ready) std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    const int status = child.kill();
    acked = drainAcks(ackFd, acked);
    close(ackFd);
    ASSERT_TRUE(ready) << "the child could not open the store";
    ASSERT_EQ(start, stored);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with status " << WEXITSTATUS(status);
    std::error_code ec;
    if (fs::file_size(dir_ / "prefs.db-journal", ec) > 0 && !ec) ++midWriteKills;

    LogCapture log;
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(dir_.string()) && prefs.isPersistent());
    EXPECT_TRUE(log.lines().empty()) << "a crash was taken for damage: " << log.lines()[0].text;
    const int found = recordOf(prefs);
    prefs.close();
    ASSERT_NE(found, -1) << "torn record: keys disagree after the kill";
    if (found == acked + 1) ++inFlightHits;
    EXPECT_TRUE(found == acked || found == acked + 1)
        << "found counter " << found << ", the child last acknowledged " << acked;
    EXPECT_GE(found, stored);
    EXPECT_EQ(integrityCheck(dir_ / "prefs.db"), "ok");
    stored = found;
    acked = std::max(acked, found);  // a record that landed unacknowledged is where the next round starts
  }
  // The kills have to land while records are being written, or the test proves nothing.
  EXPECT_GE(midWriteKills, kRounds / 10) << "few kills landed inside a write";
  RecordProperty("saves", stored);
  RecordProperty("midWriteKills", midWriteKills);
  RecordProperty("inFlightHits", inFlightHits);
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
  }
}

// ---- backups and imports ------------------------------------------------------------------------

// Child: like saveUntilKilled, but every record goes in the way a level change or an import
// writes it: a backup of the current record first, then the new one (an import replaces every
// key in one group).
[[noreturn]] void backUpAndImportUntilKilled(const fs::path& dir, int ackFd) {
  log::setEcho(false);
  PrefsStore prefs;
  if (!prefs.open(dir.string()) || !prefs.isPersistent()) _exit(3);
  const int start = prefs.getInt("gamelevel", 0);
  if (write(ackFd, &start, sizeof start) != static_cast<ssize_t>(sizeof start)) _exit(4);  // ready
  for (int counter = start + 1;; ++counter) {
    if (!prefs.backup(PrefsStore::BackupWhen::Now)) _exit(5);
    PrefsStore::Entries record = prefs.entries();
    for (auto& [key, value] : record) {
      if (std::holds_alternative<int>(value)) value = counter;
      if (std::holds_alternative<float>(value)) value = static_cast<float>(counter);
      if (std::holds_alternative<std::string>(value)) value = std::to_string(counter);
    }
    const bool saved = counter % 2 == 0 ? prefs.replaceAll(record) : saveRecord(prefs, counter);
    if (!saved) _exit(5);
    if (write(ackFd, &counter, sizeof counter) != static_cast<ssize_t>(sizeof counter)) _exit(4);
  }
}

TEST_F(SaveCrashTest, KilledMidBackupOrImportLosesNoRecordAndEveryBackupIsWhole) {
  constexpr int kRounds = 150;
  std::mt19937 rng(20261225);
  // A backup and a record take from a few to tens of milliseconds (sanitizers, a busy disk):
  // each round lets 0-2 of them land, then kills at a random point of the next, measured on
  // this machine.
  double cycleUs = 5000;
  {
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(dir_.string()));
    ASSERT_TRUE(saveRecord(prefs, 0));
  }
  int acked = 0;
  int stored = 0;
  int midBackupKills = 0;  // kills that left a backup half made
  for (int round = 0; round < kRounds && !HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ackFd = -1;
    const pid_t pid = forkWriter(backUpAndImportUntilKilled, dir_, ackFd);
    ASSERT_GE(pid, 0);
    ChildGuard child(pid);
    int start = -1;
    const bool ready = read(ackFd, &start, sizeof start) == static_cast<ssize_t>(sizeof start);
    const int landed = round % 3;
    const auto began = std::chrono::steady_clock::now();
    for (int n = 0, counter = 0; ready && n < landed && read(ackFd, &counter, sizeof counter) == sizeof counter; ++n) {
      acked = std::max(acked, counter);
    }
    if (ready && landed > 0) {
      const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began).count();
      cycleUs = 0.8 * cycleUs + 0.2 * us / landed;
    }
    if (ready) {
      std::uniform_int_distribution<int> delayUs(0, static_cast<int>(cycleUs));
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    }
    const int status = child.kill();
    acked = drainAcks(ackFd, acked);
    close(ackFd);
    ASSERT_TRUE(ready) << "the child could not open the store";
    ASSERT_EQ(start, stored);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with status " << WEXITSTATUS(status);
    if (fs::exists(dir_ / "prefs.db.backup-new")) ++midBackupKills;

    LogCapture log;
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(dir_.string()) && prefs.isPersistent());
    EXPECT_TRUE(log.lines().empty()) << "a crash was taken for damage: " << log.lines()[0].text;
    const int found = recordOf(prefs);
    ASSERT_NE(found, -1) << "torn record: keys disagree after the kill";
    EXPECT_TRUE(found == acked || found == acked + 1)
        << "found counter " << found << ", the child last acknowledged " << acked;
    // Every backup that counts is a whole record.
    const std::vector<PrefsStore::Backup> backups = PrefsStore::listBackups(prefs.path());
    for (const PrefsStore::Backup& b : backups) {
      PrefsStore::Entries entries;
      std::string reason;
      EXPECT_TRUE(PrefsStore::readStoreFile(b.path, entries, reason)) << b.path << ": " << reason;
      EXPECT_EQ(test::integrityCheck(b.path), "ok") << b.path;
    }
    prefs.close();
    stored = found;
    acked = std::max(acked, found);
  }
  // The kills have to land inside backups and writes alike, or the test proves nothing.
  EXPECT_GE(midBackupKills, kRounds / 10) << "few kills landed inside a backup";
  EXPECT_GE(acked, kRounds) << "few records landed between the kills";
  RecordProperty("records", acked);
  RecordProperty("midBackupKills", midBackupKills);
  // Backups left over by kills between taking one and dropping the oldest go with the next.
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  ASSERT_TRUE(prefs.backup(PrefsStore::BackupWhen::Now));
  EXPECT_EQ(PrefsStore::listBackups(prefs.path()).size(), static_cast<size_t>(PrefsStore::kBackupsKept));
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
  }
}

// The chaos game in a child process, its output into `log`; runs until killed (or broken).
pid_t startChaosGame(const fs::path& data, const fs::path& log, int seed) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) _exit(3);
  dup2(fd, 1);
  dup2(fd, 2);
  const std::string seedText = std::to_string(seed), dataText = data.string();
  execl(FIRECREW_BINARY, FIRECREW_BINARY, "--headless", "--chaos", "--seconds", "100000", "--seed", seedText.c_str(),
        "--data-dir", dataText.c_str(), static_cast<char*>(nullptr));
  _exit(4);
}

std::string fileText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(SaveCrashTest, TheChaosGameKilledAtRandomMomentsBreaksNoInvariantAcrossRestarts) {
  constexpr int kRounds = 12;
  std::mt19937 rng(20261225);
  std::uniform_int_distribution<int> runMs(200, 1500);  // about 30 s to 4 min of game time
  // The folder is reached through a linked parent, as a home under a linked /home is, and holds
  // files named like backups newer than any the game takes, which are none. The chaos player
  // moves the device clock back and ahead, so the backups' names come from skewed clocks.
  fs::create_directories(dir_ / "home" / "data");
  fs::create_directory_symlink(dir_ / "home", dir_ / "linked");
  const fs::path data = dir_ / "linked" / "data", log = dir_ / "game.log";
  const std::vector<std::pair<std::string, std::string>> junk = {
      {"prefs.db.backup-20990101-000000", ""},
      {"prefs.db.backup-20990101-000001", "not a record\n"},
      {"prefs.db.backup-20990101-000002", std::string(4096, '\x5a')},
  };
  for (const auto& [name, bytes] : junk) test::writeBytes(data / name, bytes);
  int clockMoves = 0;
  for (int round = 0; round < kRounds && !HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ChildGuard child(startChaosGame(data, log, round + 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(runMs(rng)));
    const int status = child.kill();
    const std::string out = fileText(log);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the game stopped before the kill:\n" << out.substr(out.rfind('\n', out.size() - 2) + 1);
    EXPECT_EQ(out.find("[warn]"), std::string::npos) << "a restart after a kill -9 warned";
    EXPECT_EQ(out.find("chaos: invariant"), std::string::npos);
    if (out.find("device clock set") != std::string::npos) ++clockMoves;
  }
  EXPECT_GE(clockMoves, kRounds / 3) << "few sessions played with the clock moved";
  // A last session that ends by itself checks the record of its quit save as well.
  const test::ShellResult last = test::runShell(std::string(FIRECREW_BINARY) + " --headless --chaos --seconds 300 --seed 99 --data-dir " +
                                                data.string() + " 2>&1 | grep -v '^\\[info\\]'");
  EXPECT_NE(last.output.find("chaos ok"), std::string::npos) << last.output;
  for (const auto& entry : fs::directory_iterator(data))
    EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
  for (const auto& [name, bytes] : junk) EXPECT_EQ(test::readBytes(data / name), bytes) << name;
  // The game's own backups are whole, and a kill between taking one and dropping the oldest
  // leaves at most one more than are kept.
  const std::vector<PrefsStore::Backup> backups = PrefsStore::listBackups((data / "prefs.db").string());
  EXPECT_GE(backups.size(), 1u);
  EXPECT_LE(backups.size(), static_cast<size_t>(PrefsStore::kBackupsKept) + 1);
}

}  // namespace
}  // namespace fc
