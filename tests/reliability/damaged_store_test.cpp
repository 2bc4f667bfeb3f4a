// Damaged or unusable save folders, as one table: whatever is found, the store opens from
// defaults or the last good record, says what happened in one warning line, keeps what it
// could not use aside byte for byte, and a save afterwards either lands or is refused with
// the last good record kept.
//
// Journals: the one of a crash of this store is rolled back; one SQLite would play back but
// that is not this file's (from another copy of the store, an old one of an earlier save,
// another database) is moved aside before it can overwrite a page, and so is one of random
// bytes (which SQLite would delete unread).
//
// Damaged store files themselves (plain text, zero-filled, truncated, random bytes, garbage
// after the header, another program's database) and a crash in the middle of an update are
// the kDamageCases and CrashMidWriteIsRolledBackNotTakenForDamage of prefs_store_test.cpp; a
// data path blocked by a file is UnusableFolderFallsBackToMemory there.
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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

// ---- a disk that can fill up ------------------------------------------------------------------

// A VFS over SQLite's own "unix" one that, while the disk is "full", refuses every write
// that would make a file longer, as a full filesystem does; writes in place still work.
// Installed as the default VFS, so the store uses it without knowing.
namespace full_disk {

bool full = false;
sqlite3_vfs* os = nullptr;  // SQLite's own VFS
sqlite3_vfs vfs;

struct File {
  sqlite3_file base;
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
File* self(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
sqlite3_file* real(sqlite3_file* f) { return self(f)->real(); }

int xClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), buf, n, at); }
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
  sqlite3_int64 size = 0;
  if (full && (real(f)->pMethods->xFileSize(real(f), &size) != SQLITE_OK || at + n > size)) return SQLITE_FULL;
  return real(f)->pMethods->xWrite(real(f), buf, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int xSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int xUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }

// Version 1: no shared memory (WAL) or memory mapping, which the store does not use.
const sqlite3_io_methods kMethods = {1, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
                                     xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  f->pMethods = nullptr;
  const int rc = os->xOpen(os, name, real(f), flags, outFlags);
  if (real(f)->pMethods != nullptr) f->pMethods = &kMethods;
  return rc;
}

/// Makes this VFS the default until uninstall(); connections opened meanwhile keep it.
void install() {
  os = sqlite3_vfs_find("unix");
  ASSERT_NE(os, nullptr);
  vfs = *os;
  vfs.zName = "firecrew-full-disk";
  vfs.szOsFile = static_cast<int>(sizeof(File)) + os->szOsFile;
  vfs.xOpen = xOpen;
  vfs.pNext = nullptr;
  ASSERT_EQ(sqlite3_vfs_register(&vfs, 1), SQLITE_OK);
}

void uninstall() {
  full = false;
  sqlite3_vfs_unregister(&vfs);
  sqlite3_vfs_register(os, 1);
}

}  // namespace full_disk

// ---- the save record ----------------------------------------------------------------------------

constexpr int kLastGood = 5;  // the record every case starts from, unless it starts with no file
constexpr int kNext = 6;      // the record each case then tries to save

void saveGoodRecord(const fs::path& dir) {
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir.string()));
  ASSERT_TRUE(saveRecord(prefs, kLastGood));
}

// What one run of the game saw: open, read the record, save the next one, then one more
// single write (which a failing disk must refuse without another warning).
struct Outcome {
  bool opened = false;
  bool persistent = false;
  int found = -1;
  bool saved = false;
  bool savedAgain = false;
  int readBack = -1;
  std::vector<std::string> warnings;
};

Outcome runGame(const fs::path& dir) {
  Outcome out;
  LogCapture log;
  PrefsStore prefs;
  out.opened = prefs.open(dir.string());
  out.persistent = prefs.isPersistent();
  out.found = recordOf(prefs);
  out.saved = saveRecord(prefs, kNext);
  if (out.saved) prefs.backup(PrefsStore::BackupWhen::Now);  // as a level change does
  out.savedAgain = prefs.setInt("musicState", 1);  // not held yet: a real write
  out.readBack = recordOf(prefs);
  prefs.close();
  for (const LogLine& line : log.lines()) out.warnings.push_back(line.text);
  return out;
}

std::string serialize(const Outcome& o) {
  std::ostringstream s;
  s << o.opened << ' ' << o.persistent << ' ' << o.found << ' ' << o.saved << ' ' << o.savedAgain << ' '
    << o.readBack << '\n';
  for (const std::string& w : o.warnings) s << w << '\n';
  return s.str();
}

Outcome deserialize(const std::string& text) {
  Outcome o;
  std::istringstream s(text);
  s >> o.opened >> o.persistent >> o.found >> o.saved >> o.savedAgain >> o.readBack;
  s.ignore(1);
  for (std::string line; std::getline(s, line);) o.warnings.push_back(line);
  return o;
}

// The bytes of a file, or for a folder the names and bytes of what is in it.
std::string contentOf(const fs::path& path) {
  if (!fs::is_directory(path)) return readBytes(path);
  std::string listing = "folder:";
  for (const auto& e : fs::directory_iterator(path)) listing += e.path().filename().string() + "=" + readBytes(e.path()) + ";";
  return listing;
}

constexpr int kCannotDropUser = 77;

// Runs the game as the unprivileged user "nobody" in a child process, for folders whose
// permissions root would ignore. Empty if this process cannot switch user.
std::optional<Outcome> runGameAsNobody(const fs::path& dir) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    constexpr uid_t kNobody = 65534;
    if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0) {
      _exit(kCannotDropUser);
    }
    const std::string text = serialize(runGame(dir));
    const bool ok = write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    _exit(ok ? 0 : 1);
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; pid > 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return deserialize(text);
}

// ---- the cases ----------------------------------------------------------------------------------

enum class While {
  Normal,
  DiskFull,      // from the open until after the save attempts
  ReadOnlyDir,   // the data folder cannot be written by the game's user
  ClockBack,     // the game runs with its clock a year behind the one the backups were named by
};

constexpr double kYear = 365 * 86400.0;

struct FolderCase {
  const char* name;
  void (*prepare)(const fs::path& dir);  // runs after the last good record was saved
  bool goodRecordFirst;
  While condition;
  int found;            // the record the game starts with: kLastGood, or 0 for defaults
  bool persistent;      // the store works on its file (not in memory)
  bool saves;           // the save of kNext reaches the file
  const char* warning;  // what the one warning line says, or nullptr for no warning
  const char* keptAside;  // the file kept aside under "<name>.damaged-...", or nullptr
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  bytes[0] = 'x';  // a leading zero byte would make SQLite leave the journal alone
  return bytes;
}

// A writer dies halfway through a large change: its pages have reached the file and the
// journal that undoes them is left behind.
void leaveHotJournal(const fs::path& dir) {
  {
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(dir.string()));
    PrefsStore::Group group(prefs);
    for (int i = 0; i < 300; ++i) prefs.setString("filler" + std::to_string(i), std::string(200, 'f'));
  }
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    sqlite3* db = nullptr;
    sqlite3_open((dir / "prefs.db").c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=TRUNCATE; PRAGMA cache_size=1; BEGIN; UPDATE prefs SET value = 9;",
                 nullptr, nullptr, nullptr);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_GT(fs::file_size(dir / "prefs.db-journal"), 0u);
}

// A writer of the store in `dir` dies inside a transaction that grows the file: pages, the
// first one among them, have reached the file, and the journal that undoes them is left.
void crashWhileGrowing(const fs::path& dir) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    sqlite3* db = nullptr;
    sqlite3_open((dir / "prefs.db").c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=TRUNCATE; PRAGMA cache_size=1; BEGIN;"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
                 " INSERT OR REPLACE INTO prefs SELECT 'filler' || i, 2, printf('%.*c', 200, 'f') FROM n;",
                 nullptr, nullptr, nullptr);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_GT(fs::file_size(dir / "prefs.db-journal"), 0u);
}

// Leaves next to the good file the hot journal of a crash in `other`, set up by `setUp`.
void bringJournalFrom(const fs::path& dir, void (*setUp)(const fs::path& other)) {
  const fs::path other = dir.parent_path() / "other";
  fs::create_directories(other);
  setUp(other);
  crashWhileGrowing(other);
  // Over the empty journal the last save of the good file left.
  fs::copy_file(other / "prefs.db-journal", dir / "prefs.db-journal", fs::copy_options::overwrite_existing);
}

// A writer of another copy of the store in write-ahead-log mode dies with its changes still in
// the log; the log (and its shared memory) are brought next to the good file.
void bringWalFromAnotherCopy(const fs::path& dir) {
  const fs::path other = dir.parent_path() / "other";
  fs::create_directories(other);
  {
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(other.string()));
    ASSERT_TRUE(saveRecord(prefs, 40));
  }
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    sqlite3* db = nullptr;  // on SQLite's own file layer: the full-disk one has no shared memory
    sqlite3_open_v2((other / "prefs.db").c_str(), &db, SQLITE_OPEN_READWRITE, "unix");
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; UPDATE prefs SET value = 41 WHERE kind = 0;", nullptr, nullptr, nullptr);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_GT(fs::file_size(other / "prefs.db-wal"), 0u);
  fs::copy_file(other / "prefs.db-wal", dir / "prefs.db-wal");
  fs::copy_file(other / "prefs.db-shm", dir / "prefs.db-shm");
}

// Backups of records 3 and kLastGood, and a newer "backup" that is damaged.
void takeBackupsThenANewerDamagedOne(const fs::path& dir) {
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir.string()));
  ASSERT_TRUE(saveRecord(prefs, 3));
  ASSERT_TRUE(prefs.backup(PrefsStore::BackupWhen::Now));
  ASSERT_TRUE(saveRecord(prefs, kLastGood));
  ASSERT_TRUE(prefs.backup(PrefsStore::BackupWhen::Now));
  writeBytes(dir / "prefs.db.backup-29991231-235959", randomBytes(4096, 3));
}

// Files with a backup's name that hold no record, named later than any real one.
void addJunkBackups(const fs::path& dir) {
  writeBytes(dir / "prefs.db.backup-20990101-000000", "");
  writeBytes(dir / "prefs.db.backup-20990101-000001", "not a record\n");
  writeBytes(dir / "prefs.db.backup-20990101-000001-1", readBytes(dir / "prefs.db").substr(0, 512));
}

void damageStore(const fs::path& dir) {
  std::string bytes = readBytes(dir / "prefs.db");
  for (size_t i = 100; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xA5);
  writeBytes(dir / "prefs.db", bytes);
}

// Backups of records 3 (while the clock was a year ahead), 4 and kLastGood (the clock put right).
void takeBackupsOneWithTheClockAhead(const fs::path& dir) {
  ManualClock clock(SystemClock().now() + kYear);
  setLocalClock(&clock);
  PrefsStore prefs;
  EXPECT_TRUE(prefs.open(dir.string()));
  EXPECT_TRUE(saveRecord(prefs, 3));
  EXPECT_TRUE(prefs.backup(PrefsStore::BackupWhen::Now));
  clock.set(SystemClock().now());
  for (int record : {4, kLastGood}) {
    EXPECT_TRUE(saveRecord(prefs, record));
    EXPECT_TRUE(prefs.backup(PrefsStore::BackupWhen::Now));
  }
  setLocalClock(nullptr);
}

// The game's user can read the folder but not write it (as root: the folder and its files
// are given to "nobody", who then runs the game).
void makeReadOnlyForTheGame(const fs::path& dir) {
  if (geteuid() == 0) {
    constexpr uid_t kNobody = 65534;
    for (const auto& e : fs::directory_iterator(dir)) ASSERT_EQ(lchown(e.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown(dir.c_str(), kNobody, kNobody), 0);
  }
  fs::permissions(dir, static_cast<fs::perms>(0555));
}

const FolderCase kFolderCases[] = {
    {"journal_of_random_bytes_next_to_a_good_file",
     [](const fs::path& dir) { writeBytes(dir / "prefs.db-journal", randomBytes(3000, 7)); },
     true, While::Normal, kLastGood, true, true, "journal", "prefs.db-journal"},
    {"journal_of_random_bytes_too_big_to_copy",
     [](const fs::path& dir) { writeBytes(dir / "prefs.db-journal", randomBytes(17 << 20, 9)); },
     true, While::Normal, kLastGood, true, true, "journal", "prefs.db-journal"},
    {"crash_while_growing_the_file_is_rolled_back", crashWhileGrowing,
     true, While::Normal, kLastGood, true, true, nullptr, nullptr},
    {"journal_of_another_copy_of_the_store",
     [](const fs::path& dir) {
       bringJournalFrom(dir, [](const fs::path& other) {
         PrefsStore prefs;
         ASSERT_TRUE(prefs.open(other.string()));
         for (int i = 0; i < 3; ++i) ASSERT_TRUE(saveRecord(prefs, 40 + i));
       });
     },
     true, While::Normal, kLastGood, true, true, "journal", "prefs.db-journal"},
    {"stale_journal_of_an_older_save_of_this_store",
     [](const fs::path& dir) {
       // A copy taken while record 2 was saved, crashed there, and its journal brought back
       // after two more saves.
       {
         PrefsStore prefs;
         ASSERT_TRUE(prefs.open(dir.string()));
         ASSERT_TRUE(saveRecord(prefs, 2));
       }
       bringJournalFrom(dir, [](const fs::path& other) {
         const fs::path data = other.parent_path() / "data";
         fs::copy_file(data / "prefs.db", other / "prefs.db");
         PrefsStore prefs;
         ASSERT_TRUE(prefs.open(data.string()));
         ASSERT_TRUE(saveRecord(prefs, kLastGood - 1));
         ASSERT_TRUE(saveRecord(prefs, kLastGood));
       });
     },
     true, While::Normal, kLastGood, true, true, "journal", "prefs.db-journal"},
    {"journal_of_a_database_with_other_page_size",
     [](const fs::path& dir) {
       bringJournalFrom(dir, [](const fs::path& other) {
         sqlite3* db = nullptr;
         sqlite3_open((other / "prefs.db").c_str(), &db);
         sqlite3_exec(db, "PRAGMA page_size=1024; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
       });
     },
     true, While::Normal, kLastGood, true, true, "journal", "prefs.db-journal"},
    {"read_only_folder_with_a_good_file", makeReadOnlyForTheGame,
     true, While::ReadOnlyDir, kLastGood, false, false, "progress cannot be saved", nullptr},
    {"read_only_folder_after_a_crash_mid_write_plays_the_backup",
     [](const fs::path& dir) {
       takeBackupsThenANewerDamagedOne(dir);
       leaveHotJournal(dir);
       makeReadOnlyForTheGame(dir);
     },
     true, While::ReadOnlyDir, kLastGood, false, false, "progress cannot be saved", nullptr},
    {"write_ahead_log_of_another_copy_of_the_store", bringWalFromAnotherCopy,
     true, While::Normal, kLastGood, true, true, "write-ahead log", "prefs.db-wal"},
    {"shared_memory_file_of_another_database",
     [](const fs::path& dir) { writeBytes(dir / "prefs.db-shm", randomBytes(32768, 11)); },
     true, While::Normal, kLastGood, true, true, "shared memory", "prefs.db-shm"},
    {"journal_that_is_a_directory",
     [](const fs::path& dir) {
       fs::remove(dir / "prefs.db-journal");  // the empty one of the last save
       fs::create_directory(dir / "prefs.db-journal");
       writeBytes(dir / "prefs.db-journal" / "inside", "kept");
     },
     true, While::Normal, kLastGood, true, true, "a directory", "prefs.db-journal"},
    {"journal_that_is_a_symbolic_link",
     [](const fs::path& dir) {
       writeBytes(dir.parent_path() / "elsewhere", randomBytes(2048, 5));
       fs::remove(dir / "prefs.db-journal");
       fs::create_symlink(dir.parent_path() / "elsewhere", dir / "prefs.db-journal");
     },
     true, While::Normal, kLastGood, true, true, "a symbolic link", "prefs.db-journal"},
    {"store_of_zero_bytes", [](const fs::path& dir) { writeBytes(dir / "prefs.db", ""); },
     true, While::Normal, 0, true, true, "0 bytes", "prefs.db"},
    {"store_of_one_byte", [](const fs::path& dir) { writeBytes(dir / "prefs.db", "S"); },
     true, While::Normal, 0, true, true, "1 byte long", "prefs.db"},
    {"store_that_is_a_symbolic_link",
     [](const fs::path& dir) {
       fs::rename(dir / "prefs.db", dir.parent_path() / "planted.db");
       fs::create_symlink(dir.parent_path() / "planted.db", dir / "prefs.db");
     },
     true, While::Normal, 0, true, true, "a symbolic link", "prefs.db"},
    {"store_overwritten_by_text_beside_a_hot_journal_is_kept_as_found",
     [](const fs::path& dir) {
       leaveHotJournal(dir);  // SQLite would play it back into whatever file it found
       std::string text;
       while (text.size() < 8192) text += "volume=7\nzoom=1.5\n";
       writeBytes(dir / "prefs.db", text);
     },
     true, While::Normal, 0, true, true, "SQLite header", "prefs.db"},
    {"damaged_store_restores_the_newest_good_backup",
     [](const fs::path& dir) {
       takeBackupsThenANewerDamagedOne(dir);
       damageStore(dir);
     },
     true, While::Normal, kLastGood, true, true, "restored the backup taken", "prefs.db"},
    {"journal_left_without_its_store",
     [](const fs::path& dir) {
       leaveHotJournal(dir);
       fs::rename(dir / "prefs.db", dir.parent_path() / "gone.db");
     },
     true, While::Normal, 0, true, true, "has no", "prefs.db-journal"},
    {"missing_store_is_restored_from_the_newest_good_backup",
     [](const fs::path& dir) {
       takeBackupsThenANewerDamagedOne(dir);
       fs::remove(dir / "prefs.db");
       fs::remove(dir / "prefs.db-journal");
     },
     true, While::Normal, kLastGood, true, true, "is missing; restored the backup taken", nullptr},
    {"junk_named_like_newer_backups_is_never_restored_or_deleted",
     [](const fs::path& dir) {
       takeBackupsThenANewerDamagedOne(dir);
       addJunkBackups(dir);
       damageStore(dir);
     },
     true, While::Normal, kLastGood, true, true, "restored the backup taken", "prefs.db"},
    {"backup_named_by_a_clock_that_was_ahead_is_not_the_newest",
     [](const fs::path& dir) {
       takeBackupsOneWithTheClockAhead(dir);
       damageStore(dir);
     },
     true, While::Normal, kLastGood, true, true, "restored the backup taken", "prefs.db"},
    {"clock_set_back_a_year_still_backs_up_the_newest_record", takeBackupsThenANewerDamagedOne,
     true, While::ClockBack, kLastGood, true, true, nullptr, nullptr},
    {"store_with_a_second_hard_link_is_not_written_through",
     [](const fs::path& dir) {
       takeBackupsThenANewerDamagedOne(dir);
       fs::create_hard_link(dir / "prefs.db", dir.parent_path() / "another-name.db");
     },
     true, While::Normal, kLastGood, true, true, "hard link", "prefs.db"},
    {"full_disk_with_a_good_file", nullptr,
     true, While::DiskFull, kLastGood, true, false, "disk is full", nullptr},
    {"full_disk_at_the_first_start", nullptr,
     false, While::DiskFull, 0, false, false, "disk is full", nullptr},
    {"full_disk_after_a_crash_mid_write", leaveHotJournal,
     true, While::DiskFull, kLastGood, true, false, "disk is full", nullptr},
};

// Each case is played on the folder itself and through a linked folder above it, as a home
// under a linked /home reaches it.
class DamagedStoreTest : public ::testing::TestWithParam<std::tuple<FolderCase, bool>> {
 protected:
  void SetUp() override {
    root_ = test::makeScratchDir("damaged_store_test");
    ASSERT_FALSE(root_.empty());
    fs::permissions(root_, fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
    dir_ = root_ / "data";
    fs::create_directories(dir_);
    full_disk::install();
  }
  void TearDown() override {
    full_disk::uninstall();
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);  // the read-only case
    test::removeScratchDir(root_);
  }
  fs::path root_, dir_;
};

TEST_P(DamagedStoreTest, OpensWithWhatIsLeftWarnsOnceAndKeepsTheDamageAside) {
  const FolderCase& c = std::get<0>(GetParam());
  fs::path gameDir = dir_;
  if (std::get<1>(GetParam())) {
    fs::create_directory_symlink(root_, root_ / "linked");
    gameDir = root_ / "linked" / dir_.filename();
  }
  if (c.goodRecordFirst) saveGoodRecord(dir_);
  if (c.prepare) c.prepare(dir_);
  ASSERT_FALSE(HasFatalFailure());
  const std::string keptBytes = c.keptAside ? contentOf(dir_ / c.keptAside) : std::string();
  const std::string storeBytes = readBytes(dir_ / "prefs.db");
  std::vector<std::pair<fs::path, std::string>> junk;  // named like backups, holding no record
  for (const auto& e : fs::directory_iterator(dir_)) {
    PrefsStore::Entries entries;
    std::string reason;
    if (e.path().filename().string().rfind("prefs.db.backup-", 0) == 0 && !PrefsStore::readStoreFile(e.path(), entries, reason))
      junk.emplace_back(e.path(), readBytes(e.path()));
  }

  Outcome out;
  if (c.condition == While::ReadOnlyDir && geteuid() == 0) {
    std::optional<Outcome> asNobody = runGameAsNobody(gameDir);
    if (!asNobody) GTEST_SKIP() << "running as root and cannot switch to the user nobody to make the folder read-only";
    out = *asNobody;
  } else {
    full_disk::full = c.condition == While::DiskFull;
    ManualClock behind(SystemClock().now() - kYear);
    if (c.condition == While::ClockBack) setLocalClock(&behind);
    out = runGame(gameDir);
    setLocalClock(nullptr);
    full_disk::full = false;
  }
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);

  EXPECT_EQ(out.opened, c.persistent);
  EXPECT_EQ(out.persistent, c.persistent);
  EXPECT_EQ(out.found, c.found);
  EXPECT_EQ(out.saved, c.saves || !c.persistent) << "in memory every save works";
  EXPECT_EQ(out.savedAgain, out.saved);
  EXPECT_EQ(out.readBack, out.saved ? kNext : c.found) << "the game reads back what it saved, or the last good record";
  if (c.warning) {
    ASSERT_EQ(out.warnings.size(), 1u) << ::testing::PrintToString(out.warnings);
    EXPECT_NE(out.warnings[0].find(c.warning), std::string::npos) << out.warnings[0];
    EXPECT_NE(out.warnings[0].find(dir_.string()), std::string::npos) << out.warnings[0];
  } else {
    EXPECT_TRUE(out.warnings.empty()) << ::testing::PrintToString(out.warnings);
  }

  if (c.keptAside) {
    // The file itself, not the companions that went aside with it.
    const std::regex name(std::regex_replace(c.keptAside, std::regex("[.]"), "\\.") + "\\.damaged-[0-9]{8}-[0-9]{6}(-[0-9]+)?");
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(dir_))
      if (std::regex_match(e.path().filename().string(), name)) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    const std::string kept = contentOf(aside[0]);
    // Not EXPECT_EQ: a diff of megabytes is no help.
    EXPECT_TRUE(kept == keptBytes) << aside[0] << " holds " << kept.size() << " bytes that differ from the "
                                   << keptBytes.size() << " that were there";
    if (!out.warnings.empty()) {
      EXPECT_NE(out.warnings[0].find(aside[0].string()), std::string::npos) << out.warnings[0];
    }
  }
  if (!c.persistent && c.goodRecordFirst) {
    EXPECT_EQ(readBytes(dir_ / "prefs.db"), storeBytes) << "a store it could not use was changed";
  }
  // The record that landed is the newest backup, whatever the clocks said; what is not a
  // backup was left as it was.
  const std::vector<PrefsStore::Backup> backups = PrefsStore::listBackups((dir_ / "prefs.db").string());
  if (c.persistent && c.saves) {
    ASSERT_FALSE(backups.empty());
    PrefsStore::Entries entries;
    std::string reason;
    ASSERT_TRUE(PrefsStore::readStoreFile(backups[0].path, entries, reason)) << reason;
    EXPECT_EQ(std::get<int>(entries.at("gamelevel")), kNext) << backups[0].path << " is listed as the newest backup";
  }
  for (const auto& [file, bytes] : junk) EXPECT_TRUE(fs::exists(file) && readBytes(file) == bytes) << file << " was changed or deleted";

  // The next start, with the folder usable again, finds the whole last record that landed.
  LogCapture log;
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
  EXPECT_EQ(recordOf(prefs), c.persistent && c.saves ? kNext : (c.goodRecordFirst ? kLastGood : 0));
  EXPECT_TRUE(saveRecord(prefs, kNext + 1));
}

INSTANTIATE_TEST_SUITE_P(Folders, DamagedStoreTest, ::testing::Combine(::testing::ValuesIn(kFolderCases), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_through_a_linked_parent" : "");
                         });

}  // namespace
}  // namespace fc
