#include "app/data_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "game/level/load_save_manager.h"
#include "platform/prefs/record_file.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

// Larger than any record file; a bigger one is not one.
constexpr size_t kMaxRecordFile = size_t{1} << 20;

bool readSmallFile(const std::string& file, std::string& bytes, std::string& error) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  char buffer[16384];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0 && bytes.size() <= kMaxRecordFile) bytes.append(buffer, static_cast<size_t>(n));
  close(fd);
  if (n < 0) error = std::strerror(errno);
  if (n >= 0 && bytes.size() > kMaxRecordFile) error = "larger than any save record file";
  return error.empty();
}

// Written beside `file` and renamed over it, so a cut-short export never leaves half a file.
bool writeWhole(const std::string& file, const std::string& bytes, std::string& error) {
  const std::string temp = file + ".tmp-" + std::to_string(getpid());
  const int fd = openPrivateFile(temp, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && fsync(fd) == 0;
  if (!written) error = std::strerror(errno);
  if (close(fd) != 0 && error.empty()) error = std::strerror(errno);
  if (error.empty() && std::rename(temp.c_str(), file.c_str()) != 0) error = std::strerror(errno);
  if (!error.empty()) unlink(temp.c_str());
  return error.empty();
}

}  // namespace

std::optional<int> openDataFolder(const std::string& dir, FolderLock& lock, PrefsStore& store) {
  // Another user's folder is refused before anything in it is touched: a record kept there
  // is not private, and its owner may change any file of it.
  if (const std::string problem = foreignFolderProblem(dir); !problem.empty()) {
    std::fprintf(stderr, "firecrew: %s\n", problem.c_str());
    return 2;
  }
  std::error_code ec;
  // A folder that is not there yet is nobody's: making it touches nothing of another game.
  if (!dir.empty() && !fs::exists(dir, ec)) makePrivateFolder(dir, nullptr);
  if (!dir.empty() && lock.acquire(dir) == FolderLock::Result::InUse) {
    const std::string pid = lock.otherPid() > 0 ? std::to_string(lock.otherPid()) : std::string("unknown");
    std::fprintf(stderr, "%s is in use by another firecrew (pid %s)\n", dir.c_str(), pid.c_str());
    return 2;
  }
  // Without a lock (a folder that cannot be opened) the store says what it can do there.
  store.setSummary(describeSaveRecord);
  store.open(dir);
  return std::nullopt;
}

int exportSave(const std::string& dir, const std::string& file) {
  FolderLock lock;
  PrefsStore store;
  if (auto status = openDataFolder(dir, lock, store)) return *status;
  if (store.entries().empty()) {
    std::fprintf(stderr, "firecrew: no save record in %s to export\n", dir.c_str());
    return 1;
  }
  std::string error;
  if (!writeWhole(file, writeRecordFile(store.entries()), error)) {
    std::fprintf(stderr, "firecrew: cannot write %s (%s)\n", file.c_str(), error.c_str());
    return 1;
  }
  std::printf("firecrew: exported the save record of %s (%s) to %s\n", dir.c_str(),
              describeSaveRecord(store.entries()).c_str(), file.c_str());
  return 0;
}

int importSave(const std::string& dir, const std::string& file, int buildListSize) {
  // The file is judged before the folder is opened, so a bad one changes nothing there.
  std::string bytes, error;
  PrefsStore::Entries record;
  if (readSmallFile(file, bytes, error) && readRecordFile(bytes, record, error)) {
    error = record.empty() ? "the record holds no keys" : findSaveRecordProblem(record, buildListSize);
  }
  if (!error.empty()) {
    std::fprintf(stderr, "firecrew: %s: %s\n", file.c_str(), error.c_str());
    return 2;
  }
  FolderLock lock;
  PrefsStore store;
  if (auto status = openDataFolder(dir, lock, store)) return *status;
  if (!store.isPersistent()) {
    std::fprintf(stderr, "firecrew: cannot import into %s: the save record there cannot be written\n", dir.c_str());
    return 1;
  }
  std::string kept;
  if (!store.entries().empty()) {
    if (!store.backup(PrefsStore::BackupWhen::Now)) {
      std::fprintf(stderr, "firecrew: could not back up the save record of %s; nothing imported\n", dir.c_str());
      return 1;
    }
    const std::vector<PrefsStore::Backup> backups = PrefsStore::listBackups(store.path());
    kept = "; the previous record (" + describeSaveRecord(store.entries()) + ") is backed up as " +
           (backups.empty() ? std::string("?") : backups.front().path);
  }
  if (!store.replaceAll(record)) {
    std::fprintf(stderr, "firecrew: could not write the save record of %s; it is unchanged\n", dir.c_str());
    return 1;
  }
  std::printf("firecrew: imported %s (%s) into %s%s\n", file.c_str(), describeSaveRecord(record).c_str(), dir.c_str(),
              kept.c_str());
  return 0;
}

}  // namespace fc
