// The data folder from the command line: one game per folder, and the save record carried
// out and in with --export-save and --import-save.
#include <gtest/gtest.h>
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
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = readBytes(e.path());
  return files;
}

int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// A record as play leaves it on level 2.
PrefsStore::Entries playedRecord() {
  return {{"moneyTotal", 1520.5f}, {"numItemRobbed", 7},  {"gamelevel", 2},
          {"levelStreng", 4},      {"levelSpeed", 3},     {"levelWorker", 2},
          {"exittime", std::string("2026-03-14 09:26:53")}, {"musicState", 0}, {"soundState", 1}};
}

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test::makeScratchDir("data_folder_test");
    ASSERT_FALSE(root_.empty());
    dir_ = root_ / "data";
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(dir_.string()));
    ASSERT_TRUE(prefs.replaceAll(playedRecord()));
  }
  void TearDown() override { test::removeScratchDir(root_); }
  std::string dataDir() const { return " --data-dir " + dir_.string(); }
  fs::path root_, dir_;
};

TEST_F(DataFolderTest, SecondCopyOnAFolderInUseSaysSoAndTouchesNothing) {
  FolderLock lock;  // this test process plays the first copy
  ASSERT_EQ(lock.acquire(dir_.string()), FolderLock::Result::Locked);
  const auto before = snapshot(dir_);
  const std::string line = dir_.string() + " is in use by another firecrew (pid " + std::to_string(getpid()) + ")\n";
  for (const std::string& args : {std::string("--headless --seconds 5"), "--export-save " + (root_ / "out.json").string()}) {
    SCOPED_TRACE(args);
    const test::ShellResult r = runGame(args + dataDir());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, line);
  }
  writeBytes(root_ / "good.json", writeRecordFile(playedRecord()));
  EXPECT_EQ(runGame("--import-save " + (root_ / "good.json").string() + dataDir()).output, line);
  EXPECT_EQ(snapshot(dir_), before);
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
  EXPECT_EQ(json["record"]["moneyTotal"]["type"], "float");

  // Into a folder that holds another record: that one goes to a backup first.
  const fs::path other = root_ / "other";
  {
    PrefsStore prefs;
    ASSERT_TRUE(prefs.open(other.string()));
    ASSERT_TRUE(prefs.replaceAll({{"gamelevel", 1}, {"moneyTotal", 3.0f}}));
  }
  r = runGame("--import-save " + file.string() + " --data-dir " + other.string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(lines(r.output), 1) << r.output;
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(other.string()));
  EXPECT_EQ(prefs.entries(), playedRecord());
  const auto backups = PrefsStore::listBackups(prefs.path());
  ASSERT_EQ(backups.size(), 1u);
  PrefsStore::Entries previous;
  std::string reason;
  ASSERT_TRUE(PrefsStore::readStoreFile(backups[0].path, previous, reason)) << reason;
  EXPECT_EQ(previous, (PrefsStore::Entries{{"gamelevel", 1}, {"moneyTotal", 3.0f}}));
  EXPECT_NE(r.output.find(backups[0].path), std::string::npos) << r.output;
}

TEST_F(DataFolderTest, TheRoundTravelsWithTheExportAndAFileWithoutItStillImports) {
  // The folder's record is one from before rounds (no "round"); the other's is in round 4.
  const fs::path old = root_ / "old.json", file = root_ / "round.json", other = root_ / "other";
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
    EXPECT_EQ(prefs.getInt("round", 0), 4);
  }
  const test::ShellResult back = runGame("--import-save " + old.string() + dataDir());
  ASSERT_EQ(back.status, 0) << back.output;
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  EXPECT_EQ(prefs.entries(), playedRecord()) << "the old file imports as it was: round 1 by absence";
}

struct BadFile {
  const char* name;
  std::string (*text)();
  const char* says;  // what the one line names
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

std::string withRecord(void (*edit)(PrefsStore::Entries&)) {
  PrefsStore::Entries e = playedRecord();
  edit(e);
  return writeRecordFile(e);
}

std::string editedJson(void (*edit)(nlohmann::json&)) {
  nlohmann::json j = nlohmann::json::parse(writeRecordFile(playedRecord()));
  edit(j);
  return j.dump();
}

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
};

class BadImportTest : public DataFolderTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadImportTest, IsRefusedWithOneLineAndChangesNothing) {
  const fs::path file = root_ / "bad.json";
  writeBytes(file, GetParam().text());
  const auto before = snapshot(dir_);
  const test::ShellResult r = runGame("--import-save " + file.string() + dataDir());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(lines(r.output), 1) << r.output;
  EXPECT_NE(r.output.find(file.string()), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(GetParam().says), std::string::npos) << r.output;
  EXPECT_EQ(snapshot(dir_), before);
}

INSTANTIATE_TEST_SUITE_P(Files, BadImportTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fc
