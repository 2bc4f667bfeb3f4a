#include "app/data_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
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
  const int fd = openUserFile(file, O_RDONLY, error);
  if (fd < 0) return false;
  char buffer[16384];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0 && bytes.size() <= kMaxRecordFile) bytes.append(buffer, static_cast<size_t>(n));
  close(fd);
  if (n < 0) error = std::strerror(errno);
  if (n >= 0 && bytes.size() > kMaxRecordFile) error = "larger than any save record file";
  return error.empty();
}

std::string tempNameOf(const std::string& file, long pid) { return file + ".tmp-" + std::to_string(pid); }

bool processRunning(long pid) { return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// An export killed before its rename leaves FILE.tmp-PID; one whose process is gone is
// removed. Only that exact name, only regular files: nothing else beside FILE is touched.
void removeDeadExportTemps(const std::string& file) {
  const fs::path target(file);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = target.filename().string() + ".tmp-";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const long pid = std::stol(digits);
    struct stat st;
    if (pid <= 0 || processRunning(pid) || lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    unlink(entry.path().c_str());
  }
}

// Written beside `file` and renamed over it, so a cut-short export never leaves half a file.
bool writeWhole(const std::string& file, const std::string& bytes, std::string& error) {
  removeDeadExportTemps(file);
  const std::string temp = tempNameOf(file, getpid());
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

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Why `file` cannot take an export of the record of `dir`, or empty. Only a new file or a
// regular one is written: rename would put the record in place of a device or a link. Nothing
// of the data folder is written either, whatever name reaches it (the store, a backup, a
// hard link to one): the record would be replaced by its own export.
std::string exportRefusal(const std::string& dir, const std::string& file) {
  struct stat target;
  const bool exists = lstat(file.c_str(), &target) == 0;
  if (exists && !S_ISREG(target.st_mode)) {
    return std::string("it is ") + kindOfFile(target.st_mode) +
           ", and export writes only a new file or replaces a regular one (- writes to standard output)";
  }
  struct stat folder, parent;
  const fs::path path(file);
  const std::string parentDir = path.has_parent_path() ? path.parent_path().string() : std::string(".");
  if (stat(dir.c_str(), &folder) != 0) return {};
  if (stat(parentDir.c_str(), &parent) == 0 && sameFile(parent, folder)) {
    return "it is in the data folder " + dir + ", whose files are the game's own";
  }
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    struct stat st;
    if (exists && lstat(entry.path().c_str(), &st) == 0 && sameFile(st, target)) {
      return "it is " + entry.path().string() + " of the data folder (the same file under another name)";
    }
  }
  return {};
}

bool writeStandardOutput(const std::string& bytes, std::string& error) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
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
  const bool toStandardOutput = file == "-";
  // Judged before the folder is opened, so a refused target changes nothing anywhere.
  if (const std::string why = toStandardOutput ? std::string() : exportRefusal(dir, file); !why.empty()) {
    std::fprintf(stderr, "firecrew: refused to export to %s: %s\n", file.c_str(), why.c_str());
    return 2;
  }
  FolderLock lock;
  PrefsStore store;
  if (auto status = openDataFolder(dir, lock, store)) return *status;
  if (store.entries().empty()) {
    std::fprintf(stderr, "firecrew: no save record in %s to export\n", dir.c_str());
    return 1;
  }
  std::string error;
  const std::string json = writeRecordFile(store.entries());
  if (toStandardOutput ? !writeStandardOutput(json, error) : !writeWhole(file, json, error)) {
    std::fprintf(stderr, "firecrew: cannot write %s (%s)\n", toStandardOutput ? "standard output" : file.c_str(),
                 error.c_str());
    return 1;
  }
  // With the record on standard output, the line goes to the console's other stream.
  std::fprintf(toStandardOutput ? stderr : stdout, "firecrew: exported the save record of %s (%s) to %s\n", dir.c_str(),
               describeSaveRecord(store.entries()).c_str(), toStandardOutput ? "standard output" : file.c_str());
  return 0;
}

int importSave(const std::string& dir, const std::string& file, int buildListSize) {
  // The file is judged before the folder is opened, so a bad one changes nothing there.
  std::string bytes, error;
  PrefsStore::Entries record;
  if (readSmallFile(file, bytes, error) && readRecordFile(bytes, record, error)) {
    // The text from findSaveRecordProblem() becomes the error, and an empty text lets the import
    // go on.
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
    // The old record must be backed up before replaceAll() overwrites it; if that fails, the
    // import ends with the record as it was.
    if (!store.backup(PrefsStore::BackupWhen::Now)) {
      std::fprintf(stderr, "firecrew: could not back up the save record of %s; nothing imported\n", dir.c_str());
      return 1;
    }
    const std::vector<PrefsStore::Backup> backups = PrefsStore::listBackups(store.path());
    // Put together before the replacement, while the store's entries still describe the previous
    // record.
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
