/*
 * Runs PrefsStore on real SQLite files in a scratch folder and checks both what it answers from
 * memory and what a reopened store reads back. A second, raw connection to the same prefs.db takes
 * locks, edits rows or counts them, so that commits and refusals can be seen from outside the
 * store. The damage tests put prepared bytes where the database belongs before open() and set the
 * local clock by hand, since the name of the copy moved aside carries the time. The last test
 * needs no file: it changes environment variables and puts them back.
 */
#include "platform/prefs/prefs_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/clock/local_clock.h"
#include "platform/core/log.h"
#include "tests/support/store_files.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::writeBytes;

// A second connection to the same file, standing in for another process.
class OtherConnection {
 public:
  // sqlite3_open creates an absent file, which wrongSchemaBytes relies on to build a database from
  // nothing.
  explicit OtherConnection(const fs::path& file) { sqlite3_open(file.c_str(), &db_); }
  // Closing rolls back a transaction still open and so drops its locks. The lock tests send no
  // COMMIT or ROLLBACK; the end of the connection's scope is what frees the file.
  ~OtherConnection() { sqlite3_close(db_); }
  // A failed ASSERT returns from exec() alone; the calling test records the failure and goes on.
  void exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
  int count() {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, "SELECT count(*) FROM prefs", -1, &stmt, nullptr);
    // -1 stands for a query that gave no row, so a locked file cannot pass for an empty table's 0.
    const int n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return n;
  }

 private:
  sqlite3* db_ = nullptr;
};

class PrefsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::makeScratchDir("prefs_store_test");
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an empty dir_,
    // where db() would mean prefs.db in the working directory.
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { test::removeScratchDir(dir_); }
  fs::path db() const { return dir_ / "prefs.db"; }

  fs::path dir_;
};

TEST_F(PrefsStoreTest, ReadsGiveTheDefaultForAbsentKeysAndForOtherTypes) {
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  EXPECT_EQ(prefs.path(), db().string());
  EXPECT_TRUE(prefs.isPersistent());
  EXPECT_FALSE(prefs.hasKey("volume"));
  EXPECT_EQ(prefs.getInt("volume", 7), 7);
  EXPECT_EQ(prefs.getFloat("volume", 0.5f), 0.5f);
  EXPECT_EQ(prefs.getString("volume", "loud"), "loud");

  ASSERT_TRUE(prefs.setInt("volume", 3));
  ASSERT_TRUE(prefs.setFloat("zoom", 1.25f));
  // Text that looks like a number stays text: the number getters below give their defaults, not 7.
  ASSERT_TRUE(prefs.setString("name", "7"));
  EXPECT_TRUE(prefs.hasKey("volume"));
  // Kinds are not converted into each other: the key holds the int 3, yet the float getter gives
  // its default and not 3.0.
  EXPECT_EQ(prefs.getFloat("volume", 0.5f), 0.5f);
  EXPECT_EQ(prefs.getString("volume", "loud"), "loud");
  EXPECT_EQ(prefs.getInt("zoom", -1), -1);
  EXPECT_EQ(prefs.getInt("name", -1), -1);
  EXPECT_EQ(prefs.getFloat("name", 2.0f), 2.0f);

  LogCapture log;
  // SQLite stores a NaN as NULL, which could not be read back as a float, so the store refuses it
  // and keeps 1.25.
  EXPECT_FALSE(prefs.setFloat("zoom", NAN));
  EXPECT_TRUE(log.containsWarning("'zoom'"));
  EXPECT_EQ(prefs.getFloat("zoom", 0.0f), 1.25f);
}

TEST_F(PrefsStoreTest, ValuesSurviveCloseAndReopen) {
  {
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(dir_.string()));
    prefs.setInt("min", INT_MIN);
    prefs.setInt("max", INT_MAX);
    // A float widens to SQLite's 8-byte real without loss, so the comparison after reopening can
    // be exact.
    prefs.setFloat("third", 1.0f / 3.0f);
    prefs.setFloat("far", INFINITY);
    prefs.setString("crew", "Åsa's \"crew\" 🚒");
    prefs.setString("empty", "");
    // The lengths are given because a plain literal would end at the zero byte; key and value must
    // both keep what follows it.
    prefs.setString(std::string_view("nul\0key", 7), std::string_view("a\0b", 3));
    prefs.setInt("changed", 1);
    // A key has one kind at a time: the text replaces the int, so getInt after reopening gives -1
    // and not the earlier 1.
    prefs.setString("changed", "now text");
    prefs.setInt("gone", 5);
    ASSERT_TRUE(prefs.deleteKey("gone"));
  }
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  EXPECT_EQ(prefs.getInt("min", 0), INT_MIN);
  EXPECT_EQ(prefs.getInt("max", 0), INT_MAX);
  EXPECT_EQ(prefs.getFloat("third", 0.0f), 1.0f / 3.0f);
  EXPECT_EQ(prefs.getFloat("far", 0.0f), INFINITY);
  EXPECT_EQ(prefs.getString("crew", ""), "Åsa's \"crew\" 🚒");
  EXPECT_TRUE(prefs.hasKey("empty"));
  EXPECT_EQ(prefs.getString("empty", "x"), "");
  EXPECT_EQ(prefs.getString(std::string_view("nul\0key", 7), ""), std::string("a\0b", 3));
  EXPECT_EQ(prefs.getInt("changed", -1), -1);
  EXPECT_EQ(prefs.getString("changed", ""), "now text");
  EXPECT_FALSE(prefs.hasKey("gone"));

  // Reopening shows that the deletion reached the file and did not just empty the memory.
  ASSERT_TRUE(prefs.deleteAll());
  prefs.close();
  ASSERT_TRUE(prefs.open(dir_.string()));
  EXPECT_FALSE(prefs.hasKey("crew"));
  EXPECT_FALSE(prefs.hasKey("min"));
}

TEST_F(PrefsStoreTest, GroupIsInvisibleToOthersUntilTheOutermostCommit) {
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  OtherConnection other(db());
  {
    PrefsStore::Group outer(prefs);
    prefs.setInt("a", 1);
    {
      PrefsStore::Group inner(prefs);
      prefs.setInt("b", 2);
      prefs.setString("c", "3");
    }
    // 0 rather than -1 also shows that an open group leaves the file readable to other
    // connections.
    EXPECT_EQ(other.count(), 0);  // the inner group ended but did not commit
    EXPECT_EQ(prefs.getInt("b", 0), 2);  // the writer sees its own writes at once
    EXPECT_TRUE(outer.commit());
  }
  // Three rows arrive together: a from the outer group, b and c from the inner.
  EXPECT_EQ(other.count(), 3);
}

TEST_F(PrefsStoreTest, FileMatchesNamesTheFirstValueTheFileDoesNotHoldAsTheStoreDoes) {
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  prefs.setInt("gamelevel", 2);
  prefs.setFloat("moneyTotal", 180.5f);
  prefs.setString("exittime", "2026-12-25 10:00:00");
  std::string why;
  EXPECT_TRUE(prefs.fileMatches(&why)) << why;

  OtherConnection other(db());
  other.exec("UPDATE prefs SET value = 3 WHERE key = 'gamelevel'");
  EXPECT_FALSE(prefs.fileMatches(&why));
  EXPECT_EQ(why, "\"gamelevel\" is held as 2 but stored as 3");
  // Undoes the first difference so that the next call has just the missing row to name.
  other.exec("UPDATE prefs SET value = 2 WHERE key = 'gamelevel'");
  other.exec("DELETE FROM prefs WHERE key = 'moneyTotal'");
  EXPECT_FALSE(prefs.fileMatches(&why));
  EXPECT_NE(why.find("\"moneyTotal\" is held as 180.5"), std::string::npos) << why;
  // Puts moneyTotal back as well, which leaves the stray row as the one difference.
  other.exec("INSERT INTO prefs VALUES('moneyTotal', 1, 180.5), ('stray', 0, 1)");
  EXPECT_FALSE(prefs.fileMatches(&why));
  EXPECT_EQ(why, "\"stray\" is stored as 1 but not held");
}

TEST_F(PrefsStoreTest, GroupClosedBeforeCommitKeepsNoneOfItsWrites) {
  {
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(dir_.string()));
    prefs.setInt("a", 1);
    prefs.beginGroup();
    prefs.setInt("a", 2);
    prefs.setInt("b", 3);
    prefs.deleteAll();
    LogCapture log;
    // Closing drops the whole open group, deleteAll() included, so a is 1 again after reopening,
    // neither 2 nor gone.
    prefs.close();
    EXPECT_TRUE(log.containsWarning("unfinished group"));
  }
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  EXPECT_EQ(prefs.getInt("a", 0), 1);
  EXPECT_FALSE(prefs.hasKey("b"));
}

TEST_F(PrefsStoreTest, FailedCommitKeepsNoneOfTheGroupInFileOrMemory) {
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  prefs.setInt("a", 1);
  LogCapture log;
  {
    // A reader holding the file keeps the commit from getting its exclusive lock.
    OtherConnection reader(db());
    // BEGIN alone takes no lock. The SELECT takes a shared one, which the open transaction then
    // keeps.
    reader.exec("BEGIN; SELECT count(*) FROM prefs;");
    prefs.beginGroup();
    // A reader's shared lock does not stop another connection from starting to write, so both
    // writes succeed and the failure comes at the commit.
    EXPECT_TRUE(prefs.setInt("a", 2));
    EXPECT_TRUE(prefs.setInt("b", 3));
    EXPECT_FALSE(prefs.commitGroup());
  }
  EXPECT_EQ(log.count("could not commit"), 1);
  // Memory already held 2 and 3 inside the group; the failed commit has to take it back to the
  // state before beginGroup().
  EXPECT_EQ(prefs.getInt("a", 0), 1);
  EXPECT_FALSE(prefs.hasKey("b"));

  EXPECT_TRUE(prefs.setInt("c", 4));  // the file works again once the reader is gone
  prefs.close();
  ASSERT_TRUE(prefs.open(dir_.string()));
  EXPECT_EQ(prefs.getInt("a", 0), 1);
  EXPECT_FALSE(prefs.hasKey("b"));
  EXPECT_EQ(prefs.getInt("c", 0), 4);
}

TEST_F(PrefsStoreTest, FailedWritesKeepTheLastGoodValueAndWarnOnce) {
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  prefs.setInt("a", 1);
  LogCapture log;
  {
    OtherConnection writer(db());
    // IMMEDIATE takes the write lock at once, so the store cannot even start a transaction, unlike
    // the reader case above, where the commit failed.
    writer.exec("BEGIN IMMEDIATE");
    EXPECT_FALSE(prefs.setInt("a", 2));
    EXPECT_FALSE(prefs.setString("b", "x"));
    EXPECT_FALSE(prefs.deleteKey("a"));
    {
      PrefsStore::Group group(prefs);
      EXPECT_FALSE(prefs.setInt("c", 3));
      EXPECT_FALSE(prefs.setInt("d", 4));  // refused: the group is already lost
      EXPECT_FALSE(group.commit());
    }
  }
  // Six calls were refused above, yet the log holds a single line.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.containsWarning(db().string()));
  EXPECT_EQ(prefs.getInt("a", 0), 1);
  EXPECT_FALSE(prefs.hasKey("b"));
  EXPECT_FALSE(prefs.hasKey("c"));

  EXPECT_TRUE(prefs.setInt("a", 5));
  prefs.close();
  ASSERT_TRUE(prefs.open(dir_.string()));
  EXPECT_EQ(prefs.getInt("a", 0), 5);
  EXPECT_FALSE(prefs.hasKey("b"));
}

TEST_F(PrefsStoreTest, WritingWhatAKeyAlreadyHoldsTouchesNoFile) {
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  ASSERT_TRUE(prefs.setInt("musicState", 0));
  ASSERT_TRUE(prefs.setString("exittime", "2026-05-01 10:00:00"));
  // Another writer holds the file: only a write that needs no transaction can succeed.
  OtherConnection writer(db());
  writer.exec("BEGIN IMMEDIATE");
  LogCapture log;
  EXPECT_TRUE(prefs.setInt("musicState", 0));
  EXPECT_TRUE(prefs.deleteKey("never-stored"));
  {
    PrefsStore::Group group(prefs);
    prefs.setString("exittime", "2026-05-01 10:00:00");
    // Succeeds under the other writer's lock, so opening a group must not itself take the write
    // lock; that waits for a write that changes something.
    EXPECT_TRUE(group.commit());
  }
  // The text is streamed just when the check fails, and then the log has a first line to read.
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
  // Not the same value in another kind, nor another value.
  EXPECT_FALSE(prefs.setFloat("musicState", 0.0f));
  EXPECT_FALSE(prefs.setInt("musicState", 1));
  // The refused writes show that a real change does go to the file; memory keeps the int 0.
  EXPECT_EQ(prefs.getInt("musicState", -1), 0);
}

TEST_F(PrefsStoreTest, AJournalRemovedBetweenSavesIsMadeAgain) {
  // The store opens a journal that is there without creating it; one that went is created.
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  ASSERT_TRUE(prefs.setInt("a", 1));
  // The journal stays on disk after a save, so the next save normally finds it there.
  ASSERT_TRUE(fs::exists(dir_ / "prefs.db-journal"));
  fs::remove(dir_ / "prefs.db-journal");
  LogCapture log;
  // The value must differ from 1: writing what the key already holds touches no file and would
  // make no journal.
  ASSERT_TRUE(prefs.setInt("a", 2));
  EXPECT_TRUE(fs::exists(dir_ / "prefs.db-journal"));
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
  prefs.close();
  ASSERT_TRUE(prefs.open(dir_.string()));
  EXPECT_EQ(prefs.getInt("a", 0), 2);
}

TEST_F(PrefsStoreTest, EntriesWhoseValueDoesNotMatchTheirKindAreIgnored) {
  {
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(dir_.string()));
    prefs.setInt("good", 1);
  }
  {
    OtherConnection other(db());
    // The rows fail in four ways: text under the int kind, 2^40, which is too big for an int, NULL
    // under the float kind, and a kind the store does not know.
    other.exec("INSERT INTO prefs VALUES('text_as_int', 0, 'x'), ('big', 0, 1099511627776),"
               " ('null_float', 1, NULL), ('odd_kind', 9, 1)");
  }
  LogCapture log;
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  EXPECT_TRUE(log.containsWarning("ignored 4 entries"));
  EXPECT_EQ(prefs.getInt("good", 0), 1);
  EXPECT_FALSE(prefs.hasKey("big"));
  // An ignored entry does not block its key, although open() found a row of that name.
  EXPECT_TRUE(prefs.setInt("big", 2));
}

// --- damaged files -------------------------------------------------------------------------

// A real store file with enough entries to span many pages.
std::string realDatabaseBytes(const fs::path& scratch) {
  fs::create_directories(scratch);
  {
    PrefsStore prefs;
    prefs.open(scratch.string());
    // One transaction for all 400 rows. The group is destroyed before prefs, and its destructor
    // stores the writes without a call to commit().
    PrefsStore::Group group(prefs);
    for (int i = 0; i < 400; ++i) prefs.setString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
  }
  return readBytes(scratch / "prefs.db");
}

// Gives a sound SQLite file with a foreign table, so the fault shows in the schema and not in the
// file format.
std::string wrongSchemaBytes(const fs::path& scratch) {
  fs::create_directories(scratch);
  const fs::path file = scratch / "other.db";
  {
    OtherConnection other(file);
    other.exec("CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('x', 1)");
  }
  return readBytes(file);
}

struct DamageCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table can capture nothing. It is called inside
  // the test, once the scratch folder exists.
  std::string (*bytes)(const fs::path& scratch);
};

// gtest finds this by argument lookup and prints the case name instead of the struct's raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

const DamageCase kDamageCases[] = {
    {"plain_text", [](const fs::path&) { return std::string("volume=7\nzoom=1.5\n"); }},
    {"zero_filled", [](const fs::path&) { return std::string(8192, '\0'); }},
    {"truncated_database",
     [](const fs::path& scratch) {
       const std::string bytes = realDatabaseBytes(scratch);
       // The header survives but describes a longer file: of 100000 bytes, 60000 would remain.
       return bytes.substr(0, bytes.size() * 3 / 5);
     }},
    {"random_bytes",
     [](const fs::path&) {
       std::mt19937 rng(1234);
       std::string bytes(5000, '\0');
       for (char& c : bytes) c = static_cast<char>(rng());
       return bytes;
     }},
    {"header_then_garbage",
     [](const fs::path& scratch) {
       std::string bytes = realDatabaseBytes(scratch);
       // SQLite's file header is the first 100 bytes and stays whole, so the file still looks like
       // a database until its pages are read.
       for (size_t i = 100; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xA5);
       return bytes;
     }},
    {"wrong_schema", wrongSchemaBytes},
};

class DamagedPrefsTest : public PrefsStoreTest, public ::testing::WithParamInterface<DamageCase> {
 protected:
  void SetUp() override {
    PrefsStoreTest::SetUp();
    clock_.set(*parseLocalTime("2026-03-14 09:26:53"));
    setLocalClock(&clock_);
  }
  void TearDown() override {
    // The clock is a member of this fixture, so the pointer handed out in SetUp must be withdrawn
    // before the fixture is destroyed.
    setLocalClock(nullptr);
    PrefsStoreTest::TearDown();
  }
  ManualClock clock_;
};

TEST_P(DamagedPrefsTest, FileIsMovedAsideIntactAndAFreshStoreStarts) {
  // The bytes are made in a subfolder, so a store built there does not touch the prefs.db under
  // test.
  const std::string damaged = GetParam().bytes(dir_ / "scratch");
  ASSERT_FALSE(damaged.empty());
  writeBytes(db(), damaged);
  // The journal has to move along with its database; left behind, it would lie beside a fresh file
  // it does not belong to.
  writeBytes(dir_ / "prefs.db-journal", "not a journal");

  LogCapture log;
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  EXPECT_TRUE(prefs.isPersistent());

  const fs::path aside = dir_ / "prefs.db.damaged-20260314-092653";
  EXPECT_EQ(readBytes(aside), damaged);
  EXPECT_EQ(readBytes(aside.string() + "-journal"), "not a journal");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
  EXPECT_NE(log.lines()[0].text.find(db().string()), std::string::npos);
  EXPECT_NE(log.lines()[0].text.find(aside.string()), std::string::npos);

  // Two of the cases are built from a store that held key1; nothing is salvaged from them.
  EXPECT_FALSE(prefs.hasKey("key1"));
  EXPECT_EQ(prefs.getInt("volume", 7), 7);
  ASSERT_TRUE(prefs.setInt("volume", 3));
  prefs.close();
  ASSERT_TRUE(prefs.open(dir_.string()));
  EXPECT_EQ(prefs.getInt("volume", 0), 3);
  EXPECT_EQ(readBytes(aside), damaged);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedPrefsTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses this fixture for its clock. A TEST_F has no parameter, so GetParam() cannot be called here.
TEST_F(DamagedPrefsTest, EarlierDamagedCopiesAreNeverReplaced) {
  const fs::path first = dir_ / "prefs.db.damaged-20260314-092653";
  writeBytes(first, "first damage");
  // The plain name is taken and -1 has a journal but no database. A copy put at -1 would gain a
  // journal not its own, so the next one goes to -2.
  writeBytes(dir_ / "prefs.db.damaged-20260314-092653-1-journal", "stray journal");
  writeBytes(db(), "second damage");

  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  EXPECT_EQ(readBytes(first), "first damage");
  EXPECT_EQ(readBytes(dir_ / "prefs.db.damaged-20260314-092653-2"), "second damage");
  EXPECT_FALSE(fs::exists(dir_ / "prefs.db.damaged-20260314-092653-1"));

  prefs.close();
  // The clock has not moved, so the stamp is the same and the number goes on to -3.
  writeBytes(db(), "third damage");
  ASSERT_TRUE(prefs.open(dir_.string()));
  EXPECT_EQ(readBytes(dir_ / "prefs.db.damaged-20260314-092653-3"), "third damage");
}

TEST_F(PrefsStoreTest, CrashMidWriteIsRolledBackNotTakenForDamage) {
  {
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(dir_.string()));
    PrefsStore::Group group(prefs);
    for (int i = 0; i < 300; ++i) prefs.setString(std::string("k").append(std::to_string(i)), std::string(200, 'a'));
  }
  // A child process dies halfway through a large write, leaving a hot journal behind.
  const std::string before = readBytes(db());
  // The store is closed by now; an SQLite connection must not be carried across a fork.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* raw = nullptr;
    sqlite3_open(db().c_str(), &raw);
    // A cache of one page makes SQLite write changed pages to the file before any commit;
    // otherwise they could stay in the child's memory and leave nothing to roll back.
    sqlite3_exec(raw, "PRAGMA journal_mode=TRUNCATE; PRAGMA cache_size=1; BEGIN;"
                     " UPDATE prefs SET value = 'changed'; DELETE FROM prefs WHERE key > 'k2';",
                 nullptr, nullptr, nullptr);
    // Skips sqlite3_close, which would roll the change back, and keeps the child from running on
    // through the tests.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A finished transaction would have cut the journal to zero bytes in this mode, so content means
  // there is something to roll back.
  ASSERT_GT(fs::file_size(dir_ / "prefs.db-journal"), 0u);
  ASSERT_NE(readBytes(db()), before);  // the half-done write reached the file

  LogCapture log;
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  EXPECT_TRUE(log.lines().empty());
  // The child overwrote k0 and deleted k299, which sorts after k2 as text; both must be back.
  EXPECT_EQ(prefs.getString("k0", ""), std::string(200, 'a'));
  EXPECT_EQ(prefs.getString("k299", ""), std::string(200, 'a'));
}

// --- unusable folders ----------------------------------------------------------------------

TEST_F(PrefsStoreTest, UnusableFolderFallsBackToMemory) {
  writeBytes(dir_ / "blocker", "a file, not a folder");
  std::vector<fs::path> folders = {dir_ / "blocker" / "firecrew", dir_ / "blocker"};
  if (geteuid() != 0) {  // permissions do not stop root
    fs::create_directories(dir_ / "locked");
    // Without write permission the folder can be entered but nothing made in it, neither prefs.db
    // nor the subfolder.
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    folders.push_back(dir_ / "locked");
    folders.push_back(dir_ / "locked" / "firecrew");
  }
  for (const fs::path& folder : folders) {
    SCOPED_TRACE(folder.string());
    LogCapture log;
    PrefsStore prefs;
    EXPECT_FALSE(prefs.open(folder.string()));
    EXPECT_FALSE(prefs.isPersistent());
    EXPECT_EQ(prefs.path(), "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.containsWarning(folder.string()));
    EXPECT_TRUE(log.containsWarning("in memory"));

    EXPECT_EQ(prefs.getInt("volume", 7), 7);
    // A write kept in memory alone still counts as a success; isPersistent() is what tells the
    // difference.
    EXPECT_TRUE(prefs.setInt("volume", 3));
    {
      PrefsStore::Group group(prefs);
      prefs.setString("name", "crew");
    }
    EXPECT_EQ(prefs.getInt("volume", 0), 3);
    EXPECT_EQ(prefs.getString("name", ""), "crew");
  }
  EXPECT_EQ(readBytes(dir_ / "blocker"), "a file, not a folder");
}

TEST(PrefsDataDir, FollowsXdgDataHomeThenHome) {
  // Copies the value, since setenv may invalidate what getenv returned, and keeps an unset
  // variable apart from an empty one.
  const auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
  setenv("HOME", "/home/ada", 1);

  setenv("XDG_DATA_HOME", "/data/ada", 1);
  EXPECT_EQ(PrefsStore::defaultDataDir(), "/data/ada/firecrew");
  // An empty or relative value counts as unset, so the path under HOME is used.
  for (const char* ignored : {"", "relative/dir"}) {
    setenv("XDG_DATA_HOME", ignored, 1);
    EXPECT_EQ(PrefsStore::defaultDataDir(), "/home/ada/.local/share/firecrew") << ignored;
  }
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(PrefsStore::defaultDataDir(), "/home/ada/.local/share/firecrew");

  const auto restore = [](const char* name, const std::optional<std::string>& v) {
    // A variable that was unset must be removed again, not set to an empty string, because later
    // tests share this environment.
    v ? setenv(name, v->c_str(), 1) : unsetenv(name);
  };
  restore("XDG_DATA_HOME", xdg);
  restore("HOME", home);
}

}  // namespace
}  // namespace fc
