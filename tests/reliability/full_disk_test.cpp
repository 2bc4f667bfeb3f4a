// A disk that really fills up (a small tmpfs, so as root only): the analytics beside the save
// record give up their room before the record loses any, and when saves do fail the warning
// says that the progress was not saved.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/analytics/analytics_sdk.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"
#include "tests/support/store_files.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using test::recordOf;
using test::saveRecord;

long long freeBytes(const fs::path& dir) {
  struct statvfs st;
  return statvfs(dir.c_str(), &st) == 0 ? static_cast<long long>(st.f_bavail) * static_cast<long long>(st.f_frsize) : -1;
}

// Writes a filler file until only `leave` bytes of the disk are free (0: until it is full).
void fillDisk(const fs::path& file, long long leave) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'f');
  while (freeBytes(file.parent_path()) > leave && write(fd, block.data(), block.size()) > 0) {
  }
  close(fd);
}

class FullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test::makeScratchDir("full_disk_test");
    ASSERT_FALSE(root_.empty());
    disk_ = root_ / "disk";
    fs::create_directories(disk_);
    if (geteuid() != 0 || mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=4m,mode=0700") != 0)
      GTEST_SKIP() << "needs root and a tmpfs mount for a disk that fills up";
    mounted_ = true;
    dir_ = disk_ / "firecrew";
  }
  void TearDown() override {
    analytics::resetAnalytics();
    if (mounted_) umount2(disk_.c_str(), MNT_DETACH);
    test::removeScratchDir(root_);
  }
  fs::path root_, disk_, dir_;
  bool mounted_ = false;
};

TEST_F(FullDiskTest, AnalyticsStopBeforeTheyTakeTheRoomTheRecordNeeds) {
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  ASSERT_TRUE(saveRecord(prefs, 1));
  ASSERT_TRUE(prefs.backup(PrefsStore::BackupWhen::Now));
  // Less room left than two analytics files, and far more events than fit.
  fillDisk(disk_ / "other-program", analytics::kDiskReserveBytes + 200 * 1024);
  ASSERT_FALSE(HasFatalFailure());
  LogCapture log;
  analytics::setAnalyticsFolder(dir_.string());
  for (int i = 0; i < 40000; ++i) analytics::logEvent("squad", std::nullopt, analytics::Parameters{{"n", i}});
  EXPECT_GE(freeBytes(dir_), analytics::kDiskReserveBytes - 4096);
  EXPECT_EQ(log.count("nearly full"), 1) << "one warning for a disk that cannot take events";

  // Play goes on saving, backing up and starting again.
  for (int record = 2; record <= 30; ++record) ASSERT_TRUE(saveRecord(prefs, record)) << record;
  EXPECT_TRUE(prefs.backup(PrefsStore::BackupWhen::Now));
  prefs.close();
  ASSERT_TRUE(prefs.open(dir_.string()));
  EXPECT_EQ(recordOf(prefs), 30);
  EXPECT_EQ(log.count("prefs:"), 0);
}

TEST_F(FullDiskTest, WhenSavesFailTheWarningSaysTheProgressWasNotSaved) {
  PrefsStore prefs;
  ASSERT_TRUE(prefs.open(dir_.string()));
  ASSERT_TRUE(saveRecord(prefs, 1));
  fillDisk(disk_ / "other-program", 0);
  ASSERT_FALSE(HasFatalFailure());
  LogCapture log;
  // A setting first (as the settings popup writes at each level's start), then the progress,
  // then more of both: one line for each, the second naming the progress.
  for (int round = 0; round < 3; ++round) {
    EXPECT_FALSE(prefs.setString("musicState", std::string(8192, 'x')));
    PrefsStore::Group group(prefs, "progress");
    for (int i = 0; i < 50; ++i) prefs.setString("filler" + std::to_string(i), std::string(400, 'p'));
    EXPECT_FALSE(group.commit());
  }
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_NE(log.lines()[0].text.find("'musicState'"), std::string::npos) << log.lines()[0].text;
  EXPECT_NE(log.lines()[1].text.find("could not save the progress"), std::string::npos) << log.lines()[1].text;
  EXPECT_NE(log.lines()[1].text.find("last saved progress is kept"), std::string::npos) << log.lines()[1].text;
  EXPECT_EQ(recordOf(prefs), 1);
}

}  // namespace
}  // namespace fc
