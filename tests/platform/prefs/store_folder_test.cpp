// The data folder: private whatever the umask, no link followed, one game at a time, and the
// backups of the record.
#include "platform/prefs/store_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/analytics/analytics_sdk.h"
#include "platform/clock/local_clock.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"
#include "tests/support/store_files.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::recordOf;
using test::saveRecord;
using test::writeBytes;

// Runs the saved-record store, the folder lock and the analytics writer against real files in a
// scratch folder, then checks modes, owners, links and contents on disk. The fixture installs a
// manual clock that starts at a fixed second, so backup names, due times and log text can be
// predicted. dir_ is only a path at first: some tests let the store create it, others prepare it
// beforehand. The backup tests share one pattern: save a numbered record, back it up, and later
// identify each backup by the number it holds.
class StoreFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test::makeScratchDir("store_folder_test");
    // A fatal failure in SetUp skips the test body, so no test runs with an empty root_, which
    // would make dir_ a relative path in the working directory.
    ASSERT_FALSE(root_.empty());
    dir_ = root_ / "firecrew";
    clock_.set(*parseLocalTime("2026-03-14 09:26:53"));
    setLocalClock(&clock_);
  }
  void TearDown() override {
    // The global clock points at a member of this fixture, so it is cleared before the fixture is
    // destroyed.
    setLocalClock(nullptr);
    analytics::resetAnalytics();
    test::removeScratchDir(root_);
  }
  fs::path root_, dir_;
  ManualClock clock_;
};

// Uses lstat, so a link reports its own mode and not its target's. A failed lookup gives 0, which
// matches neither 0700 nor 0600 and so fails the check.
mode_t modeOf(const fs::path& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(StoreFolderTest, FolderAndEveryFileArePrivateWhateverTheUmask) {
  // With a umask of 0 nothing is masked from the mode a file is created with, so a private mode
  // has to come from the code under test.
  const mode_t saved = umask(0);
  // A folder made by the game, and one that was there before with open files in it.
  fs::create_directories(root_ / "old");
  // Set explicitly, since the modes of an existing folder and file must be tightened too, not just
  // those of new ones.
  fs::permissions(root_ / "old", fs::perms::all);
  writeBytes(root_ / "old" / "analytics.jsonl", "{}\n");
  fs::permissions(root_ / "old" / "analytics.jsonl", static_cast<fs::perms>(0666));
  for (const fs::path& dir : {dir_, root_ / "old"}) {
    SCOPED_TRACE(dir.string());
    {
      // The inner scope ends the store and the lock before prefs.db is overwritten, so the second
      // open has to read the damage from disk.
      PrefsStore prefs;
      ASSERT_TRUE(prefs.open(dir.string()));
      ASSERT_TRUE(saveRecord(prefs, 3));
      ASSERT_TRUE(prefs.backup(PrefsStore::BackupWhen::Now));
      FolderLock lock;
      ASSERT_EQ(lock.acquire(dir.string()), FolderLock::Result::Locked);
      analytics::setAnalyticsFolder(dir.string());
      analytics::logEvent("game_start", std::nullopt, std::nullopt);
    }
    writeBytes(dir / "prefs.db", "damaged");  // its copy kept aside must be private too
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(dir.string()));
    EXPECT_EQ(modeOf(dir), 0700u);
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
      EXPECT_EQ(modeOf(e.path()), 0600u) << e.path();
      ++files;
    }
    // Keeps the loop above from passing on a nearly empty folder.
    EXPECT_GE(files, 6) << "store, journal, backup, damaged copy, lock, analytics";
  }
  // The umask belongs to the whole process, so later tests would inherit 0.
  umask(saved);
}

TEST_F(StoreFolderTest, RunAsRootInAPlayersFolderEveryFileItMakesStaysThePlayers) {
  // Only root can give files to another user, and files made by root are the case being tested.
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  constexpr uid_t kPlayer = 65534;
  fs::create_directories(dir_);
  ASSERT_EQ(chown(dir_.c_str(), kPlayer, kPlayer), 0);
  {
    // Everything a session makes: the store and its journal, a backup, the lock, analytics.
    FolderLock lock;
    ASSERT_EQ(lock.acquire(dir_.string()), FolderLock::Result::Locked);
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(dir_.string()));
    ASSERT_TRUE(saveRecord(prefs, 3));
    ASSERT_TRUE(prefs.backup(PrefsStore::BackupWhen::Now));
    analytics::setAnalyticsFolder(dir_.string());
    analytics::logEvent("game_start", std::nullopt, std::nullopt);
  }
  // And a damaged store: the copy kept aside and the restored one.
  writeBytes(dir_ / "prefs.db", "damaged");
  // The test itself writes as root. Handing the file over first means that a root-owned file found
  // below was made by the store.
  ASSERT_EQ(chown((dir_ / "prefs.db").c_str(), kPlayer, kPlayer), 0);
  {
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(dir_.string()));
    // prefs.db holds only the damaged text, so 3 can come only from the backup.
    EXPECT_EQ(recordOf(prefs), 3);
    ASSERT_TRUE(saveRecord(prefs, 4));
  }
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) {
    struct stat st;
    ASSERT_EQ(lstat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kPlayer) << e.path();
    EXPECT_EQ(st.st_gid, kPlayer) << e.path();
    ++files;
  }
  EXPECT_GE(files, 6) << "store, journal, backup, damaged copy, lock, analytics";
}

TEST_F(StoreFolderTest, AFolderGivenAsALinkSavesIntoTheFolderItPointsAt) {
  fs::create_directories(dir_);
  fs::create_directory_symlink(dir_, root_ / "link");
  {
    LogCapture log;
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open((root_ / "link").string()));
    EXPECT_TRUE(prefs.isPersistent());
    // The streamed message is evaluated only when the check fails, that is when there is a first
    // line to index.
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
    ASSERT_TRUE(saveRecord(prefs, 4));
    ASSERT_TRUE(prefs.backup(PrefsStore::BackupWhen::Now));
  }
  // The next start, by either name, finds it; nothing was moved aside.
  for (const fs::path& dir : {root_ / "link", dir_}) {
    LogCapture log;
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(dir.string()));
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
    EXPECT_EQ(recordOf(prefs), 4);
  }
  // Damaged stores are kept under names such as prefs.db.damaged-20260314-102653, so a match would
  // mean a good store had been taken for a broken one.
  for (const auto& e : fs::directory_iterator(dir_)) EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
}

TEST_F(StoreFolderTest, AnalyticsDoNotFollowALinkPlantedInTheFolder) {
  fs::create_directories(dir_);
  writeBytes(root_ / "outside", "untouched");
  fs::create_symlink(root_ / "outside", dir_ / "analytics.jsonl");
  LogCapture log;
  analytics::setAnalyticsFolder(dir_.string());
  analytics::logEvent("game_start", std::nullopt, std::nullopt);
  EXPECT_EQ(readBytes(root_ / "outside"), "untouched");
  EXPECT_TRUE(log.containsWarning("analytics.jsonl"));
}

TEST_F(StoreFolderTest, LockIsHeldByOneProcessAtATimeAndNamesTheHolder) {
  fs::create_directories(dir_);
  // The parent's read blocks until the child has tried the lock, so the two attempts cannot race.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FolderLock lock;
    const char ok = lock.acquire(dir_.string()) == FolderLock::Result::Locked ? 'y' : 'n';
    [[maybe_unused]] const ssize_t n = write(ready[1], &ok, 1);
    // Keeps the lock held until the kill. The child must not return from here, or it would go on
    // running the parent's tests and teardown.
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  FolderLock lock;
  EXPECT_EQ(lock.acquire(dir_.string()), FolderLock::Result::InUse);
  EXPECT_EQ(lock.otherPid(), child);
  EXPECT_FALSE(lock.held());
  // SIGKILL cannot be caught, so the child runs no cleanup and the lock must be freed by its death
  // alone.
  kill(child, SIGKILL);  // however the holder ends, the folder is free again
  // Waits until the child is really gone; retrying sooner could still find the folder in use.
  waitpid(child, nullptr, 0);
  EXPECT_EQ(lock.acquire(dir_.string()), FolderLock::Result::Locked);
  close(ready[0]);
  close(ready[1]);
}

// ---- backups ------------------------------------------------------------------------------------

TEST_F(StoreFolderTest, BackupsAreTakenWhenDueAndTheNewestThreeKept) {
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  ASSERT_TRUE(saveRecord(prefs, 1));
  EXPECT_TRUE(prefs.backup(PrefsStore::BackupWhen::IfDue)) << "the first one is always due";
  ASSERT_TRUE(saveRecord(prefs, 2));
  // One second short of the interval must refuse and the next second must accept, which pins the
  // exact limit.
  clock_.advance(PrefsStore::kBackupIntervalSeconds - 1);
  EXPECT_FALSE(prefs.backup(PrefsStore::BackupWhen::IfDue));
  clock_.advance(1);
  EXPECT_TRUE(prefs.backup(PrefsStore::BackupWhen::IfDue));
  for (int record = 3; record <= 5; ++record) {
    ASSERT_TRUE(saveRecord(prefs, record));
    EXPECT_TRUE(prefs.backup(PrefsStore::BackupWhen::Now));  // the same second: a -N name
  }
  {
    PrefsStore::Group group(prefs);
    EXPECT_FALSE(prefs.backup(PrefsStore::BackupWhen::Now)) << "half a group is no record";
  }

  const std::vector<PrefsStore::Backup> backups = PrefsStore::listBackups(prefs.path());
  ASSERT_EQ(backups.size(), 3u);
  for (size_t i = 0; i < backups.size(); ++i) {
    PrefsStore::Entries entries;
    std::string reason;
    ASSERT_TRUE(PrefsStore::readStoreFile(backups[i].path, entries, reason)) << reason;
    // Five backups were taken and three remain, newest first: index 0 holds record 5, index 1
    // holds 4 and index 2 holds 3.
    EXPECT_EQ(std::get<int>(entries.at("gamelevel")), 5 - static_cast<int>(i)) << backups[i].path;
  }
  // The start time 09:26:53 plus one interval of 300 seconds; the last three backups share this
  // second.
  EXPECT_EQ(backups[0].takenAt, "2026-03-14 09:31:53");
  // A later start knows when the last one was taken.
  prefs.close();
  ASSERT_TRUE(prefs.open(dir_.string()));
  // The clock has not moved since the last backup, so a true here would mean that its time was
  // lost on closing.
  EXPECT_FALSE(prefs.backup(PrefsStore::BackupWhen::IfDue));
}

// The record each listed backup holds, newest first.
std::vector<int> backedUpRecords(const PrefsStore& prefs) {
  std::vector<int> records;
  for (const PrefsStore::Backup& b : PrefsStore::listBackups(prefs.path())) {
    PrefsStore::Entries entries;
    std::string reason;
    // An unreadable backup becomes -1 instead of being skipped, so it shows up in the callers'
    // comparisons.
    records.push_back(PrefsStore::readStoreFile(b.path, entries, reason) ? std::get<int>(entries.at("gamelevel")) : -1);
  }
  return records;
}

// A damaged store file; the next open restores the newest good backup.
int recordRestoredAfterDamage(const fs::path& dir) {
  // Replaces the whole file, so callers close their own store first.
  writeBytes(dir / "prefs.db", std::string(4096, 'x'));
  PrefsStore prefs;
  return prefs.open(dir.string()) ? recordOf(prefs) : -1;
}

TEST_F(StoreFolderTest, BackupsAreOrderedByWhenTheyWereTakenNotByTheClockInTheirNames) {
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  // One backup while the clock was a year ahead, then the clock put right.
  ASSERT_TRUE(saveRecord(prefs, 1));
  // This backup is dated 2027, so sorting by name would keep record 1 as the newest and drop a
  // later one.
  clock_.advance(365 * 86400.0);
  ASSERT_TRUE(prefs.backup(PrefsStore::BackupWhen::Now));
  clock_.advance(-365 * 86400.0);
  for (int record = 2; record <= 4; ++record) {
    clock_.advance(60);
    ASSERT_TRUE(saveRecord(prefs, record));
    ASSERT_TRUE(prefs.backup(PrefsStore::BackupWhen::Now));
  }
  EXPECT_EQ(backedUpRecords(prefs), (std::vector<int>{4, 3, 2})) << "a new backup was dropped for one named later";
  // And a clock set back a year: its backup is the newest all the same.
  clock_.advance(-365 * 86400.0);
  ASSERT_TRUE(saveRecord(prefs, 5));
  ASSERT_TRUE(prefs.backup(PrefsStore::BackupWhen::Now));
  EXPECT_EQ(backedUpRecords(prefs), (std::vector<int>{5, 4, 3}));
  prefs.close();
  // Restoring must follow the same order: by name, record 4 from 2026 would win over record 5,
  // dated 2025.
  EXPECT_EQ(recordRestoredAfterDamage(dir_), 5);
}

TEST_F(StoreFolderTest, FilesNamedLikeBackupsThatHoldNoRecordAreNeverRestoredOrDeleted) {
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  ASSERT_TRUE(saveRecord(prefs, 1));
  ASSERT_TRUE(prefs.backup(PrefsStore::BackupWhen::Now));
  // Named later than any real backup: empty, text, the first page of a store and no more.
  const std::string header = readBytes(dir_ / "prefs.db").substr(0, 512);
  const std::vector<std::pair<std::string, std::string>> junk = {
      {"prefs.db.backup-20990101-000000", ""},
      {"prefs.db.backup-20990101-000001", "not a record\n"},
      {"prefs.db.backup-20990101-000002", header},
  };
  for (const auto& [name, bytes] : junk) writeBytes(dir_ / name, bytes);
  for (int record = 2; record <= 4; ++record) {
    ASSERT_TRUE(saveRecord(prefs, record));
    ASSERT_TRUE(prefs.backup(PrefsStore::BackupWhen::Now));
  }
  // Counted as backups, the three junk files would fill all three places and push the real ones
  // out.
  EXPECT_EQ(backedUpRecords(prefs), (std::vector<int>{4, 3, 2}));
  for (const auto& [name, bytes] : junk) EXPECT_EQ(readBytes(dir_ / name), bytes) << name;
  prefs.close();
  EXPECT_EQ(recordRestoredAfterDamage(dir_), 4);
  // Checked again because the restore is another step that could remove them.
  for (const auto& [name, bytes] : junk) EXPECT_TRUE(fs::exists(dir_ / name)) << name;
}

TEST_F(StoreFolderTest, RestoreLineSaysWhenTheBackupWasTakenAndWhatItHolds) {
  {
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(dir_.string()));
    ASSERT_TRUE(saveRecord(prefs, 4));
    ASSERT_TRUE(prefs.backup(PrefsStore::BackupWhen::Now));
  }
  writeBytes(dir_ / "prefs.db", std::string(4096, 'x'));
  // Sets the two times apart: the log line must give the backup's 09:26:53, while the damaged copy
  // is named after the restore at 10:26:53.
  clock_.advance(3600);
  LogCapture log;
  PrefsStore prefs;
  // Must be set before open, which does the restoring and writes the line that contains the
  // summary.
  prefs.setSummary([](const PrefsStore::Entries& e) { return "level " + std::to_string(std::get<int>(e.at("gamelevel"))); });
  ASSERT_TRUE(prefs.open(dir_.string()));
  EXPECT_EQ(recordOf(prefs), 4);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].text.find("restored the backup taken 2026-03-14 09:26:53 (level 4)"), std::string::npos)
      << log.lines()[0].text;
  EXPECT_EQ(readBytes(dir_ / "prefs.db.damaged-20260314-102653"), std::string(4096, 'x'));
}

}  // namespace
}  // namespace fc
