// PrefsStore's backups: taking them, listing them, and restoring the newest good one.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/clock/local_clock.h"
#include "platform/core/log.h"
#include "platform/prefs/damaged_file.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs/store_folder.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBackupInfix = ".backup-";
constexpr size_t kStampLength = 15;  // YYYYMMDD-HHMMSS

// "YYYYMMDD-HHMMSS" as "YYYY-MM-DD HH:MM:SS".
std::string readableStamp(std::string_view s) {
  return std::string(s.substr(0, 4)) + "-" + std::string(s.substr(4, 2)) + "-" + std::string(s.substr(6, 2)) + " " +
         std::string(s.substr(9, 2)) + ":" + std::string(s.substr(11, 2)) + ":" + std::string(s.substr(13, 2));
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads all of `file`; false if it could not.
bool readAll(const std::string& file, std::string& bytes) {
  const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bytes.clear();
  char buffer[16384];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  close(fd);
  return n == 0;
}

// Writes `sequence` into the header of the new backup `file`. No journal: the file is not a
// backup until it has been checked and renamed into place.
bool stampSequence(const std::string& file, int sequence, std::string& reason) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  // Nor syncs of its own: the caller syncs the copy once it is whole.
  const std::string sql = "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA user_version=" + std::to_string(sequence);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK) {
    rc = SQLITE_ERROR;
    reason = "cannot close the copy";
  }
  return rc == SQLITE_OK;
}

bool syncFile(const std::string& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

}  // namespace

std::vector<PrefsStore::Backup> PrefsStore::listBackups(const std::string& storeFile) {
  struct Found {
    std::string stamp;
    long n;
    Backup backup;
  };
  std::vector<Found> found;
  const fs::path store(storeFile);
  const std::string prefix = store.filename().string() + kBackupInfix;
  std::error_code ec;
  // SQLite opens no path with a link in it; the folder's own may be reached through one.
  const std::string folder = resolvedFolder(store.has_parent_path() ? store.parent_path().string() : ".");
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    // YYYYMMDD-HHMMSS, then -N when several were taken in one second.
    if (rest.size() < kStampLength || !allDigits(rest.substr(0, 8)) || rest[8] != '-' ||
        !allDigits(rest.substr(9, 6))) {
      continue;
    }
    long n = 0;
    if (rest.size() > kStampLength) {
      if (rest[kStampLength] != '-' || !allDigits(rest.substr(kStampLength + 1))) continue;
      n = std::strtol(std::string(rest.substr(kStampLength + 1)).c_str(), nullptr, 10);
    }
    // Only a sound record is a backup; anything else with such a name is left alone.
    Entries entries;
    std::string reason;
    int sequence = 0;
    if (!readStoreFile(entry.path().string(), entries, reason, &sequence)) continue;
    const std::string stamp(rest.substr(0, kStampLength));
    found.push_back({stamp, n, {entry.path().string(), readableStamp(stamp), sequence}});
  }
  // The sequence first: the clock that named a backup may have been wrong.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.backup.sequence != b.backup.sequence) return a.backup.sequence > b.backup.sequence;
    return a.stamp != b.stamp ? a.stamp > b.stamp : a.n > b.n;
  });
  std::vector<Backup> out;
  for (Found& f : found) out.push_back(std::move(f.backup));
  return out;
}

std::string PrefsStore::backupLabel(const Backup& b, const Entries& e) const {
  const std::string what = summary_ ? summary_(e) : std::string();
  return "backup taken " + b.takenAt + (what.empty() ? "" : " (" + what + ")");
}

std::string PrefsStore::restoreNewestBackup() {
  for (const Backup& b : listBackups(path_)) {
    Entries entries;
    std::string reason, bytes;
    // Checked again now: a backup that was good when taken may have been damaged since.
    if (!readStoreFile(b.path, entries, reason) || !readAll(b.path, bytes)) continue;
    const std::string temp = path_ + ".new";
    unlink(temp.c_str());  // left by a start killed while restoring; the backup still has it
    if (writeNewPrivateFile(temp, bytes, true) != 0 || renameNoReplace(temp, path_) != 0) {
      unlink(temp.c_str());
      return {};
    }
    syncFolder(fs::path(path_).parent_path().string());
    return "restored the " + backupLabel(b, entries);
  }
  return {};
}

bool PrefsStore::backup(BackupWhen when) {
  if (!persistent_ || db_ == nullptr || groupDepth_ > 0) return false;
  const double now = localClock().now();
  // A clock set back is no reason to go without backups.
  if (when == BackupWhen::IfDue && lastBackupAt_ > 0 && now >= lastBackupAt_ &&
      now - lastBackupAt_ < kBackupIntervalSeconds) {
    return false;
  }
  auto fail = [&](const std::string& what) {
    if (!backupWarned_) log::warn("prefs: could not back up " + path_ + " (" + what + "); the record itself is kept");
    backupWarned_ = true;
    return false;
  };
  std::vector<Backup> backups = listBackups(path_);
  const int sequence = (backups.empty() ? 0 : backups.front().sequence) + 1;
  // VACUUM INTO writes into a new or empty file; made here first so that it is private.
  const std::string temp = path_ + ".backup-new";
  // Left by a backup that was cut short; never counted as one. Its journal would be played
  // back into the next copy.
  unlink(temp.c_str());
  unlink((temp + "-journal").c_str());
  const int fd = openPrivateFile(temp, O_WRONLY | O_CREAT | O_EXCL);
  if (fd < 0) return fail(std::strerror(errno));
  ::close(fd);
  // The copy is written without syncs of its own (VACUUM INTO would sync it and its journal as
  // often as the store's saves are synced): it is no backup until it is synced once, whole, below.
  sqlite3_exec(db_, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, "VACUUM INTO ?1", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) sqlite3_bind_text(stmt, 1, temp.c_str(), -1, SQLITE_TRANSIENT);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  if (sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
    // Never go on saving unsynced: the store runs from memory from here on.
    log::warn("prefs: cannot make the saves of " + path_ + " durable again (" + sqlite3_errmsg(db_) + ")" +
              "; settings are kept in memory for this run");
    unlink(temp.c_str());
    Cache held = cache_;
    closeDatabase();
    cache_ = std::move(held);
    persistent_ = false;
    return false;
  }
  if (rc != SQLITE_DONE) {
    const std::string message = sqlite3_errmsg(db_);
    unlink(temp.c_str());
    return fail(message);
  }
  // A backup counts only once it is on disk and reads back as exactly this record.
  Entries copy;
  std::string reason;
  int sequenceRead = 0;
  if (!stampSequence(temp, sequence, reason)) reason = "cannot number the copy: " + reason;
  if (reason.empty() && !syncFile(temp)) reason = "cannot sync the copy";
  if (reason.empty() && !readStoreFile(temp, copy, reason, &sequenceRead)) reason = "the copy does not read back: " + reason;
  if (reason.empty() && (copy != cache_ || sequenceRead != sequence)) reason = "the copy does not hold the record";
  if (!reason.empty()) {
    unlink(temp.c_str());
    return fail(reason);
  }
  const std::string base = path_ + kBackupInfix + fileStamp(now);
  int err = EEXIST;
  for (int n = 0; n < 1000 && err == EEXIST; ++n) err = renameNoReplace(temp, n == 0 ? base : base + "-" + std::to_string(n));
  if (err != 0) {
    unlink(temp.c_str());
    return fail(std::strerror(err));
  }
  syncFolder(fs::path(path_).parent_path().string());
  backups = listBackups(path_);
  for (size_t i = kBackupsKept; i < backups.size(); ++i) unlink(backups[i].path.c_str());
  lastBackupAt_ = now;
  backupWarned_ = false;
  return true;
}

bool PrefsStore::replaceAll(const Entries& entries) {
  Group group(*this);
  deleteAll();
  for (const auto& [key, value] : entries) writeValue(key, value);
  return group.commit();
}

}  // namespace fc
