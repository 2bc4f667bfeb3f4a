// The data folder from the command line: one game per folder, and the save record carried
// out and in with --export-save and --import-save.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/prefs/prefs_store.h"
#include "platform/prefs/record_file.h"
#include "platform/prefs/store_folder.h"
#include "tests/support/shell_run.h"
#include "tests/support/store_files.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::runGame;
using test::writeBytes;

// Every file of a folder with its bytes: what "changes nothing" compares.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  // Reads the top level only and keys each file by its bare name. The map sorts the names, so two
  // snapshots compare equal whatever order the directory is listed in. Modes and times are not
  // part of it.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = readBytes(e.path());
  return files;
}

// Counts line ends, so a last line without one is not counted and an output of one complete line
// gives 1.
int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// A record as play leaves it on level 2.
PrefsStore::Entries playedRecord() {
  // The value types are part of the record: money is a float, the levels are ints and the exit
  // time is a string. There is no "round" key, which the round test relies on, and the exit time
  // is repeated in the pipe test, so the two have to change together.
  return {{"moneyTotal", 1520.5f}, {"numItemRobbed", 7},  {"gamelevel", 2},
          {"levelStreng", 4},      {"levelSpeed", 3},     {"levelWorker", 2},
          {"exittime", std::string("2026-03-14 09:26:53")}, {"musicState", 0}, {"soundState", 1}};
}

// Every test starts with a store that holds progress, so a refused command has something it could
// damage.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test::makeScratchDir("data_folder_test");
    // Stops at an empty path, since dir_ would otherwise become the relative path "data" in the
    // working directory.
    ASSERT_FALSE(root_.empty());
    dir_ = root_ / "data";
    // This object ends with SetUp, so the store is not still open in the test process when the
    // game runs on the folder.
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(dir_.string()));
    ASSERT_TRUE(prefs.replaceAll(playedRecord()));
  }
  void TearDown() override { test::removeScratchDir(root_); }
  // Starts with a space so that it can be appended to any argument text.
  std::string dataDir() const { return " --data-dir " + dir_.string(); }
  fs::path root_, dir_;
};

TEST_F(DataFolderTest, SecondCopyOnAFolderInUseSaysSoAndTouchesNothing) {
  // Held until the test ends, so every command below meets a folder in use, and the id of this
  // process is the one the game has to name.
  FolderLock lock;  // this test process plays the first copy
  ASSERT_EQ(lock.acquire(dir_.string()), FolderLock::Result::Locked);
  // Taken after the lock, so whatever acquiring it leaves in the folder belongs to the state that
  // must not change.
  const auto before = snapshot(dir_);
  const std::string line = dir_.string() + " is in use by another firecrew (pid " + std::to_string(getpid()) + ")\n";
  for (const std::string& args : {std::string("--headless --seconds 5"), "--export-save " + (root_ / "out.json").string()}) {
    SCOPED_TRACE(args);
    const test::ShellResult r = runGame(args + dataDir());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, line);
  }
  // The file is a valid one, so the lock is the only reason left for refusing the import.
  writeBytes(root_ / "good.json", writeRecordFile(playedRecord()));
  EXPECT_EQ(runGame("--import-save " + (root_ / "good.json").string() + dataDir()).output, line);
  EXPECT_EQ(snapshot(dir_), before);
  EXPECT_FALSE(fs::exists(root_ / "out.json"));
}

TEST_F(DataFolderTest, AFolderOfAnotherUserIsRefusedWithOneLineAndTouchesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the folder to another user";
  if (!test::haveTool("setpriv")) GTEST_SKIP() << "setpriv (util-linux) runs the game as another user";
  // Root's folder, open to all, and a game run by the user nobody; the game reaches it by a
  // link of nobody's as well.
  fs::permissions(dir_, fs::perms::all);
  // With the folder and its parent open to all, access rights cannot be what stops the game; the
  // refusal has to come from the comparison of owners.
  fs::permissions(root_, fs::perms::all);
  fs::create_directory_symlink(dir_, root_ / "link");
  // lchown changes the link itself, where chown would follow it to the folder. The link then
  // belongs to the game's user while the target stays root's, so looking at the owner of the link
  // alone would give the wrong answer.
  ASSERT_EQ(lchown((root_ / "link").c_str(), 65534, 65534), 0);
  writeBytes(root_ / "good.json", writeRecordFile(playedRecord()));
  fs::permissions(root_ / "good.json", fs::perms::all);
  const auto before = snapshot(dir_);
  // Switches the real and effective ids to 65534, the owner given to the link, and drops root's
  // supplementary groups so that no right of root's is left over.
  const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups " + std::string(FIRECREW_BINARY) + " ";
  for (const fs::path& dir : {dir_, root_ / "link"}) {
    for (const std::string& args : {std::string("--headless --seconds 5"), "--export-save " + (root_ / "out.json").string(),
                                    "--import-save " + (root_ / "good.json").string()}) {
      SCOPED_TRACE(args + " on " + dir.string());
      const test::ShellResult r = test::runShell(asNobody + args + " --data-dir " + dir.string());
      EXPECT_EQ(r.status, 2);
      // For the link, the line has to show the path as it was typed, not the folder it leads to.
      EXPECT_EQ(r.output, "firecrew: " + dir.string() + " belongs to another user, root (uid 0); the save record is kept only "
                          "in a folder of your own (choose one with --data-dir)\n");
    }
  }
  EXPECT_EQ(snapshot(dir_), before);
  // The snapshot holds names and bytes only, so the mode is compared separately; a game that
  // tightened the permissions of the folder would be caught here.
  EXPECT_EQ(fs::status(dir_).permissions(), fs::perms::all) << "the folder was changed";
  EXPECT_FALSE(fs::exists(root_ / "out.json"));
}

TEST_F(DataFolderTest, ExportedRecordImportsIntoAnotherFolderAndTheOldRecordIsBackedUp) {
  const fs::path file = root_ / "save.json";
  test::ShellResult r = runGame("--export-save " + file.string() + dataDir());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(lines(r.output), 1) << r.output;
  EXPECT_NE(r.output.find("level 2"), std::string::npos) << r.output;
  const auto json = nlohmann::json::parse(readBytes(file));
  EXPECT_EQ(json["format"], "firecrew-save");
  EXPECT_EQ(json["version"], 1);
  // A JSON number does not tell a float 3 from an int 3, so the type is stored beside the value.
  EXPECT_EQ(json["record"]["moneyTotal"]["type"], "float");

  // Into a folder that holds another record: that one goes to a backup first.
  const fs::path other = root_ / "other";
  {
    // The inner block closes this store before the game opens the same folder from its own
    // process.
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(other.string()));
    ASSERT_TRUE(prefs.replaceAll({{"gamelevel", 1}, {"moneyTotal", 3.0f}}));
  }
  r = runGame("--import-save " + file.string() + " --data-dir " + other.string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(lines(r.output), 1) << r.output;
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(other.string()));
  // Opened after the game has exited, so this is what reached the disk. Comparing the whole map
  // covers the type of each value and any surplus key as well.
  EXPECT_EQ(prefs.entries(), playedRecord());
  const auto backups = PrefsStore::listBackups(prefs.path());
  ASSERT_EQ(backups.size(), 1u);
  PrefsStore::Entries previous;
  std::string reason;
  // The backup has to be readable as a store file itself and hold the two entries from before the
  // import.
  ASSERT_TRUE(PrefsStore::readStoreFile(backups[0].path, previous, reason)) << reason;
  EXPECT_EQ(previous, (PrefsStore::Entries{{"gamelevel", 1}, {"moneyTotal", 3.0f}}));
  // The one output line names the backup, which is how a player learns where the earlier progress
  // went.
  EXPECT_NE(r.output.find(backups[0].path), std::string::npos) << r.output;
}

TEST_F(DataFolderTest, TheRoundTravelsWithTheExportAndAFileWithoutItStillImports) {
  // The folder's record is one from before rounds (no "round"); the other's is in round 4.
  const fs::path old = root_ / "old.json", file = root_ / "round.json", other = root_ / "other";
  // Exported first, while the folder still has no round; the import further down puts round 4 into
  // that same folder.
  ASSERT_EQ(runGame("--export-save " + old.string() + dataDir()).status, 0);
  {
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(other.string()));
    PrefsStore::Entries record = playedRecord();
    record["round"] = 4;
    ASSERT_TRUE(prefs.replaceAll(record));
  }
  ASSERT_EQ(runGame("--export-save " + file.string() + " --data-dir " + other.string()).status, 0);
  EXPECT_EQ(nlohmann::json::parse(readBytes(file))["record"]["round"]["value"], 4);

  const test::ShellResult r = runGame("--import-save " + file.string() + dataDir());
  ASSERT_EQ(r.status, 0) << r.output;
  {
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(dir_.string()));
    // The fallback differs from 4, so a key that was not imported cannot pass.
    EXPECT_EQ(prefs.getInt("round", 0), 4);
  }
  // The folder is in round 4 by now, so this import has to remove a key the file does not contain.
  // Merging the file into the existing entries would leave the 4 behind.
  const test::ShellResult back = runGame("--import-save " + old.string() + dataDir());
  ASSERT_EQ(back.status, 0) << back.output;
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  EXPECT_EQ(prefs.entries(), playedRecord()) << "the old file imports as it was: round 1 by absence";
}

struct BadFile {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits and
  // underscores.
  const char* name;
  // A function rather than a finished text, so each input is built only when its test runs. The
  // lambdas in the table convert to this pointer because they capture nothing.
  std::string (*text)();
  const char* says;  // what the one line names
};

// GoogleTest finds this overload by argument-dependent lookup and shows the name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

// Edits the entries before the file is written, so the checksum fits the changed record and the
// refusal has to come from the checks on keys and values.
std::string withRecord(void (*edit)(PrefsStore::Entries&)) {
  PrefsStore::Entries e = playedRecord();
  edit(e);
  return writeRecordFile(e);
}

// Edits the finished file, so its checksum still belongs to the unedited record. The rows that put
// a wrong value in this way but expect a message about its type therefore also require that the
// type is checked before the checksum.
std::string editedJson(void (*edit)(nlohmann::json&)) {
  nlohmann::json j = nlohmann::json::parse(writeRecordFile(playedRecord()));
  edit(j);
  return j.dump();
}

// Several rows sit just past a limit: round 21 where 20 is the last, and 2147483648, one more than
// a 32-bit int holds. The key with a zero byte is built with its length, 5 + 1 + 5 = 11, because a
// string made from the literal alone would end after "level".
const BadFile kBadFiles[] = {
    {"not_json", [] { return std::string("gamelevel=3\n"); }, "not a JSON file"},
    {"other_format", [] { return editedJson([](nlohmann::json& j) { j["format"] = "notes"; }); }, "\"format\""},
    {"newer_version", [] { return editedJson([](nlohmann::json& j) { j["version"] = 2; }); }, "version 2"},
    {"value_not_of_its_type",
     [] { return editedJson([](nlohmann::json& j) { j["record"]["gamelevel"]["value"] = "three"; }); }, "\"gamelevel\""},
    {"edited_value_fails_the_checksum",
     [] { return editedJson([](nlohmann::json& j) { j["record"]["moneyTotal"]["value"] = 9e9; }); }, "checksum"},
    {"key_stored_as_another_type",
     [] { return withRecord([](PrefsStore::Entries& e) { e["gamelevel"] = std::string("2"); }); }, "\"gamelevel\": expected an int"},
    {"level_with_no_scene", [] { return withRecord([](PrefsStore::Entries& e) { e["gamelevel"] = 99; }); }, "\"gamelevel\": expected 1.."},
    {"squad_past_its_top", [] { return withRecord([](PrefsStore::Entries& e) { e["levelWorker"] = 21; }); }, "\"levelWorker\""},
    {"round_past_the_last", [] { return withRecord([](PrefsStore::Entries& e) { e["round"] = 21; }); }, "\"round\": expected 1..20"},
    {"negative_money", [] { return withRecord([](PrefsStore::Entries& e) { e["moneyTotal"] = -1.0f; }); }, "\"moneyTotal\""},
    {"exit_time_not_a_time",
     [] { return withRecord([](PrefsStore::Entries& e) { e["exittime"] = std::string("yesterday"); }); }, "\"exittime\""},
    {"unknown_key", [] { return withRecord([](PrefsStore::Entries& e) { e["cheat"] = 1; }); }, "\"cheat\" is not a key"},
    {"empty_record", [] { return withRecord([](PrefsStore::Entries& e) { e.clear(); }); }, "no keys"},
    // An import replaces the whole progress: a key left out would quietly reset it.
    {"only_the_level", [] { return withRecord([](PrefsStore::Entries& e) { e = {{"gamelevel", 3}}; }); },
     "lacks \"moneyTotal\", \"numItemRobbed\", \"levelStreng\", \"levelSpeed\", \"levelWorker\", \"exittime\""},
    {"int_past_its_type",
     [] { return editedJson([](nlohmann::json& j) { j["record"]["numItemRobbed"]["value"] = 2147483648LL; }); },
     "\"numItemRobbed\": expected an int value, got 2147483648"},
    // Outside text is quoted, its control bytes shown escaped and a long value cut.
    {"escape_codes_in_a_value",
     [] { return withRecord([](PrefsStore::Entries& e) { e["exittime"] = std::string("\x1b[2J\x1b[31mred"); }); },
     "got \"\\x1b[2J\\x1b[31mred\""},
    {"nul_byte_in_a_key",
     [] { return withRecord([](PrefsStore::Entries& e) { e[std::string("level\0Speed", 11)] = 1; }); },
     "\"level\\x00Speed\" is not a key"},
    {"huge_value",
     [] { return withRecord([](PrefsStore::Entries& e) { e["exittime"] = std::string(900000, 'x'); }); },
     "got \"xxxxxxxx"},
};

class BadImportTest : public DataFolderTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadImportTest, IsRefusedWithOneLineAndChangesNothing) {
  const fs::path file = root_ / "bad.json";
  writeBytes(file, GetParam().text());
  const auto before = snapshot(dir_);
  const test::ShellResult r = runGame("--import-save " + file.string() + dataDir());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(lines(r.output), 1) << r.output;
  // The line has to name the file as well as the fault.
  EXPECT_NE(r.output.find(file.string()), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(GetParam().says), std::string::npos) << r.output;
  // This holds for the value of 900000 characters too, which could not be quoted in full within
  // the limit.
  EXPECT_LT(r.output.size(), 400u) << "a line cut short";
  // The range leaves out the last character, the line's own newline. Where char is signed, bytes
  // of multi-byte text are negative, and c >= 0 keeps them from being taken for control bytes.
  EXPECT_TRUE(std::none_of(r.output.begin(), r.output.end() - 1, [](char c) { return c >= 0 && c < 0x20; }))
      << "no raw control bytes in " << r.output;
  EXPECT_EQ(snapshot(dir_), before);
}

INSTANTIATE_TEST_SUITE_P(Files, BadImportTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The values are 64 and 1 below 2147483648. Floats of this size lie 128 apart, so the first is
// halfway between 2147483520 and 2147483648, and both become 2147483648 as a float, one past the
// largest int.
TEST_F(DataFolderTest, ImportTakesIntegersUpToTheTopOfTheirRange) {
  // Near the top of the int range a float check would round these onto or past the bound.
  for (const int delivered : {2147483584, 2147483647}) {
    SCOPED_TRACE(delivered);
    PrefsStore::Entries record = playedRecord();
    record["numItemRobbed"] = delivered;
    writeBytes(root_ / "edge.json", writeRecordFile(record));
    const test::ShellResult r = runGame("--import-save " + (root_ / "edge.json").string() + dataDir());
    ASSERT_EQ(r.status, 0) << r.output;
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(dir_.string()));
    EXPECT_EQ(prefs.getInt("numItemRobbed", 0), delivered);
  }
}

// What an export may not write over, and what it says instead.
struct RefusedTarget {
  const char* name;
  // Runs inside the test after SetUp, so both folders exist, and what it creates under root goes
  // away with the scratch folder.
  std::string (*make)(const fs::path& root, const fs::path& dir);  // the target, set up
  const char* says;
};

void PrintTo(const RefusedTarget& c, std::ostream* os) { *os << c.name; }

const RefusedTarget kRefusedTargets[] = {
    // A device node of its own where the test may make one (as root, where a faulty export
    // would replace it); elsewhere /dev/null, which a user's export cannot replace.
    {"device",
     [](const fs::path& root, const fs::path&) {
       const fs::path node = root / "null";
       // Device numbers 1 and 3 are those of /dev/null on Linux. mknod fails without the privilege
       // to make devices, and the real /dev/null is then the target.
       return mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? node.string() : std::string("/dev/null");
     },
     "it is a device"},
    {"link_to_a_file",
     [](const fs::path& root, const fs::path&) {
       // The link leads to a file with content of its own, so both following the link and
       // replacing it would do harm.
       writeBytes(root / "notes.txt", "mine");
       fs::create_symlink(root / "notes.txt", root / "link.json");
       return (root / "link.json").string();
     },
     "it is a symbolic link"},
    {"named_pipe",
     [](const fs::path& root, const fs::path&) {
       mkfifo((root / "pipe.json").c_str(), 0600);
       return (root / "pipe.json").string();
     },
     "it is a pipe"},
    {"folder",
     [](const fs::path& root, const fs::path&) {
       fs::create_directory(root / "folder");
       return (root / "folder").string();
     },
     "it is a directory"},
    {"the_store", [](const fs::path&, const fs::path& dir) { return (dir / "prefs.db").string(); }, "in the data folder"},
    {"new_file_in_the_data_folder_by_another_name",
     [](const fs::path& root, const fs::path& dir) {
       // The path goes through a link beside the data folder, so its text does not show where the
       // file would land; the parent has to be resolved first. The file does not exist yet, so the
       // check cannot depend on finding it.
       fs::create_directory_symlink(dir, root / "same");
       return (root / "same" / "save.json").string();
     },
     "in the data folder"},
    {"hard_link_to_the_store",
     [](const fs::path& root, const fs::path& dir) {
       // A hard link is an ordinary file in another folder, so neither its path nor its type gives
       // it away; only its identity, the shared inode, ties it to the store.
       fs::create_hard_link(dir / "prefs.db", root / "hard.json");
       return (root / "hard.json").string();
     },
     "the same file under another name"},
};

class RefusedExportTest : public DataFolderTest, public ::testing::WithParamInterface<RefusedTarget> {};

TEST_P(RefusedExportTest, GetsOneLineSayingWhyAndChangesNothing) {
  const std::string target = GetParam().make(root_, dir_);
  // Zeroed, as is the second one, so the comparisons of inode and mode also hold for the row whose
  // target does not exist.
  struct stat before {};
  // lstat looks at a link itself rather than at what it points to. The result is 0 for a target
  // that is there and -1 for one that is not, and it has to be the same after the run.
  const int existed = lstat(target.c_str(), &before);
  const auto folderBefore = snapshot(dir_);
  const test::ShellResult r = runGame("--export-save " + target + dataDir());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(lines(r.output), 1) << r.output;
  EXPECT_NE(r.output.find("refused to export to " + target + ": "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(GetParam().says), std::string::npos) << r.output;
  struct stat after {};
  EXPECT_EQ(lstat(target.c_str(), &after), existed) << "what was there stays, and nothing new appears";
  // An export that renamed a new file over the target would leave the name in place and pass the
  // check above, but the inode would differ.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(snapshot(dir_), folderBefore);
}

INSTANTIATE_TEST_SUITE_P(Targets, RefusedExportTest, ::testing::ValuesIn(kRefusedTargets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFolderTest, ExportToADashWritesTheRecordToStandardOutput) {
  // Standard output alone: the line that says what was exported goes to the other stream.
  const test::ShellResult r =
      test::runShell("{ " + std::string(FIRECREW_BINARY) + " --export-save -" + dataDir() + " 2>/dev/null; }");
  ASSERT_EQ(r.status, 0) << r.output;
  PrefsStore::Entries record;
  std::string error;
  // The captured text has to parse as a record file, so any other output mixed into it would fail
  // here.
  ASSERT_TRUE(readRecordFile(r.output, record, error)) << error << "\n" << r.output;
  EXPECT_EQ(record, playedRecord());
  // A dash taken for a file name would have left a file in the working directory.
  EXPECT_FALSE(fs::exists("-"));
}

TEST_F(DataFolderTest, ExportRemovesWhatKilledExportsLeftAndNothingElse) {
  // A pid above any the kernel hands out is not running; this test's own pid is.
  const std::string dead = "save.json.tmp-999999999";
  // In turn: the file of a process that is running, a suffix with a letter in it, an empty suffix,
  // the leftover of another export, and a name that goes on after the process id.
  const std::string kept[] = {"save.json.tmp-" + std::to_string(getpid()), "save.json.tmp-99x", "save.json.tmp-",
                              "other.json.tmp-999999999", "save.json.tmp-999999999.bak"};
  writeBytes(root_ / dead, "{\"format\"");
  for (const std::string& name : kept) writeBytes(root_ / name, "keep");
  // The target is save.json, so only leftovers of that name whose process is gone are for this
  // export to remove.
  const test::ShellResult r = runGame("--export-save " + (root_ / "save.json").string() + dataDir());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(fs::exists(root_ / dead));
  for (const std::string& name : kept) EXPECT_EQ(readBytes(root_ / name), "keep") << name;
}

TEST_F(DataFolderTest, NamedPipesAreRefusedWithoutWaitingOnThem) {
  // Each would wait for a peer that never comes; `timeout` ends a hang with status 124.
  mkfifo((root_ / "in.json").c_str(), 0600);
  // Ends the game after 20 seconds and kills it 5 seconds later if it is still there, so a hang
  // cannot stall the whole test run.
  const std::string game = "timeout -k 5 20 " + std::string(FIRECREW_BINARY);
  test::ShellResult r = test::runShell(game + " --import-save " + (root_ / "in.json").string() + dataDir());
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("in.json: it is a pipe, not a regular file"), std::string::npos) << r.output;
  // The play log is opened for writing, where a pipe waits for a reader; the import above would
  // wait for a writer. Both directions need the check.
  r = test::runShell(game + " --headless --seconds 5 --play-log " + (root_ / "in.json").string() + dataDir());
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("it is a pipe, not a regular file"), std::string::npos) << r.output;

  // In the folder the game plays on, and saves when it ends.
  for (const char* name : {"lock", "analytics.jsonl"}) {
    SCOPED_TRACE(name);
    // mkfifo fails on a name that is taken, so the game's own file has to go first. If there is
    // none, remove just returns false.
    fs::remove(dir_ / name);
    ASSERT_EQ(mkfifo((dir_ / name).c_str(), 0600), 0);
    r = test::runShell(game + " --headless --seconds 30" + dataDir());
    EXPECT_EQ(r.status, 0) << r.output;
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(dir_.string()));
    // SetUp stored this time, so a different one shows that the game wrote its save despite the
    // pipe in its folder.
    EXPECT_NE(prefs.getString("exittime", ""), "2026-03-14 09:26:53") << "saved at the end";
    // Taken away again so that each of the two names is tried on its own.
    fs::remove(dir_ / name);
  }
}

}  // namespace
}  // namespace fc
