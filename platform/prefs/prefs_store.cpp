#include "platform/prefs/prefs_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <climits>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/clock/local_clock.h"
#include "platform/core/log.h"
#include "platform/core/user_folders.h"
#include "platform/prefs/damaged_file.h"
#include "platform/prefs/journal_check.h"
#include "platform/prefs/store_folder.h"
#include "platform/prefs/store_vfs.h"
#include "platform/prefs/store_persist.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

// Stored in the kind column; the same order as PrefsStore::Value's alternatives.
enum Kind { kInt = 0, kFloat = 1, kString = 2 };

constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";

// A short wait covers a backup tool reading the file; anything longer would stall a frame.
constexpr int kBusyTimeoutMs = 100;

std::string quoted(std::string_view key) { return "'" + std::string(key) + "'"; }

// A rollback journal SQLite will play back starts with this header. It deletes, without a
// word, any other journal whose first byte is not zero (a zero first byte marks one that is
// not hot, which it leaves alone).
bool isForeignJournal(const std::string& journal) {
  static constexpr char kMagic[] = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
  return !journal.empty() && journal[0] != '\0' && journal.compare(0, 8, kMagic, 8) != 0;
}

bool isBusy(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// True if the prefs table has exactly the columns this store writes.
bool hasExpectedShape(sqlite3* db) {
  struct Column {
    const char* name;
    const char* type;
    int notNull;
    int pk;
  };
  static constexpr Column kColumns[] = {
      {"key", "TEXT", 1, 1}, {"kind", "INTEGER", 1, 0}, {"value", "", 0, 0}};
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')",
                         -1, &stmt, nullptr) != SQLITE_OK) {
    return false;
  }
  size_t n = 0;
  bool same = true;
  while (same && sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    same = n < std::size(kColumns) && name && type && std::string_view(name) == kColumns[n].name &&
           std::string_view(type) == kColumns[n].type &&
           sqlite3_column_int(stmt, 2) == kColumns[n].notNull &&
           sqlite3_column_int(stmt, 3) == kColumns[n].pk;
    ++n;
  }
  sqlite3_finalize(stmt);
  return same && n == std::size(kColumns);
}

constexpr const char* kMemoryNote = "; settings are kept in memory for this run";
// The smallest page SQLite writes; a store holds at least its first page.
constexpr off_t kSmallestDatabase = 512;

std::string tooShort(off_t bytes) {
  return "it is " + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes") + " long, shorter than any store";
}

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& p : parts) text += (text.empty() ? "" : "; ") + p;
  return text;
}

std::string hardLinks(nlink_t links) { return std::to_string(links) + " hard links"; }

// A path as the path part of an SQLite file: URI.
std::string uriPath(const std::string& path) {
  std::string out;
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// The game's files in its folder are private; other files there are not the store's to change.
void makeFolderFilesPrivate(const std::string& dir) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("prefs.db", 0) == 0 || name.rfind("analytics.jsonl", 0) == 0 || name == "lock") makeFilePrivate(entry.path().string());
  }
}

using Entries = PrefsStore::Entries;
enum class Verdict { Ok, Busy, Damaged };

// quick_check and the table's shape, before anything is written. `empty`: no table at all.
Verdict verifyStore(sqlite3* db, bool& empty, std::string& reason) {
  auto fail = [&](int rc) {
    reason = sqlite3_errmsg(db);
    return isBusy(rc) ? Verdict::Busy : Verdict::Damaged;
  };
  sqlite3_stmt* stmt = nullptr;
  int rc;
  if ((rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr)) != SQLITE_OK) return fail(rc);
  rc = sqlite3_step(stmt);
  const auto* verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : nullptr;
  const std::string check = verdict != nullptr ? verdict : "";
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW) return fail(rc);
  if (check != "ok") {
    reason = "integrity check: " + check;
    return Verdict::Damaged;
  }
  if ((rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &stmt, nullptr)) != SQLITE_OK) {
    return fail(rc);
  }
  rc = sqlite3_step(stmt);
  empty = rc == SQLITE_ROW && sqlite3_column_int(stmt, 0) == 0;
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW) return fail(rc);
  if (!empty && !hasExpectedShape(db)) {
    reason = "expected a table prefs(key, kind, value)";
    return Verdict::Damaged;
  }
  return Verdict::Ok;
}

// Every entry whose value matches its kind into `out`; `skipped` counts the others.
Verdict loadEntries(sqlite3* db, Entries& out, int& skipped, std::string& reason) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &stmt, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    rc = SQLITE_OK;  // next row
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    std::string key(text != nullptr ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    const int kind = sqlite3_column_int(stmt, 1);
    const int type = sqlite3_column_type(stmt, 2);
    const sqlite3_int64 i = sqlite3_column_int64(stmt, 2);
    if (kind == kInt && type == SQLITE_INTEGER && i >= INT_MIN && i <= INT_MAX) {
      out.insert_or_assign(std::move(key), static_cast<int>(i));
    } else if (kind == kFloat && type == SQLITE_FLOAT) {
      out.insert_or_assign(std::move(key), static_cast<float>(sqlite3_column_double(stmt, 2)));
    } else if (kind == kString && type == SQLITE_TEXT) {
      const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
      out.insert_or_assign(std::move(key), std::string(v, static_cast<size_t>(sqlite3_column_bytes(stmt, 2))));
    } else {
      ++skipped;
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    reason = sqlite3_errmsg(db);
    out.clear();
    return isBusy(rc) ? Verdict::Busy : Verdict::Damaged;
  }
  return Verdict::Ok;
}

// The header's user_version: the sequence number of a backup (see prefs_store_backup.cpp).
int userVersion(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  int version = 0;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    version = sqlite3_column_int(stmt, 0);
  }
  sqlite3_finalize(stmt);
  return version;
}

}  // namespace

bool PrefsStore::Group::commit() {
  if (store_ == nullptr) return true;
  PrefsStore* store = store_;
  store_ = nullptr;
  return store->commitGroup();
}

PrefsStore::~PrefsStore() { close(); }

std::string PrefsStore::defaultDataDir() {
  const std::string data = xdgUserFolder("XDG_DATA_HOME", ".local/share");
  return data.empty() ? data : (fs::path(data) / "firecrew").string();
}

bool PrefsStore::open(const std::string& givenDir) {
  close();
  if (givenDir.empty()) {
    log::warn(std::string("prefs: no data folder given (expected a writable folder path)") + kMemoryNote);
    return false;
  }
  std::string error;
  if (!makePrivateFolder(givenDir, &error)) {
    log::warn("prefs: cannot create folder " + givenDir + " (" + error + "); expected a writable folder" + kMemoryNote);
    return false;
  }
  // Links in the folders above the record are the user's own (a home under a linked /home);
  // SQLite refuses any link in a path it opens without following, so the folder is resolved
  // once here, and its files are then opened by name without following a link at them.
  const std::string dataDir = resolvedFolder(givenDir);
  path_ = (fs::path(dataDir) / "prefs.db").string();
  if (access(dataDir.c_str(), W_OK | X_OK) != 0) return openReadOnly(dataDir);
  makeFolderFilesPrivate(dataDir);

  const double now = localClock().now();
  std::vector<std::string> notes;  // what was found and done, for the one warning line
  auto warnWith = [&](std::string last) {
    notes.push_back(std::move(last));
    log::warn("prefs: " + joined(notes));
    path_.clear();
    return false;
  };

  // Companions SQLite would read that cannot be this store's: it writes neither a
  // write-ahead log nor its shared memory, and a journal is always a plain file.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const std::string companion = path_ + suffix;
    struct stat st;
    if (lstat(companion.c_str(), &st) != 0) continue;
    std::string why;
    if (!S_ISREG(st.st_mode)) why = std::string("is ") + kindOfFile(st.st_mode) + ", not a journal of " + path_;
    else if (st.st_nlink > 1) why = "has " + hardLinks(st.st_nlink) + ", not a journal of " + path_ + " alone";
    else if (std::string_view(suffix) == "-wal") why = "is a write-ahead log, which this store never writes";
    else if (std::string_view(suffix) == "-shm") why = "is the shared memory of a write-ahead log, which this store never writes";
    else if (st.st_size > kJournalBytesKept && isForeignJournal(readJournal(path_).substr(0, 8)))
      why = "is not a rollback journal of " + path_ + " (no journal header)";  // too big to keep a copy of
    else continue;
    const MoveAsideResult moved = moveDamagedFileAside(companion, now);
    if (!moved.ok) return warnWith(companion + " " + why + " and could not be moved aside (" + moved.error + ")" + kMemoryNote);
    notes.push_back(companion + " " + why + "; moved it to " + moved.target);
  }

  // The store file itself, judged before SQLite opens it: SQLite takes a file too short for
  // a database for a new one, and plays a hot journal back into any file at all.
  struct stat st;
  const bool existed = lstat(path_.c_str(), &st) == 0;
  std::string reason;
  if (existed && !S_ISREG(st.st_mode)) {
    reason = std::string("it is ") + kindOfFile(st.st_mode) + ", not a file";
  } else if (existed && st.st_nlink > 1) {
    // Every save would also change the file under its other names: it is not this store's alone.
    reason = "it has " + hardLinks(st.st_nlink) + ", so a save would write through to another name";
  } else if (existed && st.st_size < kSmallestDatabase) {
    reason = tooShort(st.st_size);
  } else if (existed && !hasDatabaseHeader(path_)) {
    reason = "it does not start with an SQLite header";
  }
  std::string journal = existed && reason.empty() ? readJournal(path_) : std::string();
  // SQLite would play a hot journal back into the file at the first read, whoever wrote it.
  if (const JournalCheck jc = existed && reason.empty() ? checkJournal(path_) : JournalCheck{};
      jc.verdict == JournalVerdict::Foreign) {
    const std::string journalPath = path_ + "-journal";
    const MoveAsideResult moved = moveDamagedFileAside(journalPath, now);
    const std::string what = journalPath + " is not a rollback journal of " + path_ + " (" + jc.reason + ")";
    if (!moved.ok) return warnWith(what + " and could not be moved aside (" + moved.error + ")" + kMemoryNote);
    notes.push_back(what + "; moved it to " + moved.target + " and left the saved settings untouched");
    journal.clear();
  }

  Check check = Check::Damaged;
  if (existed && reason.empty()) check = openAndLoad(reason);
  const bool damaged = existed && check == Check::Damaged;
  if (damaged) {
    closeDatabase();
    const MoveAsideResult moved = moveDamagedFileAside(path_, now, journal);
    const std::string what = path_ + " is damaged (" + reason + ")";
    if (!moved.ok) return warnWith(what + " and could not be moved aside (" + moved.error + ")" + kMemoryNote);
    notes.push_back(what + "; moved it to " + moved.target);
  }
  if (!existed) {
    // Without its file a journal belongs to nothing; next to the new one it would be played
    // back into it.
    const std::string journalPath = path_ + "-journal";
    const std::string orphan = readJournal(path_);
    if (!orphan.empty() && orphan[0] != '\0') {
      const MoveAsideResult moved = moveDamagedFileAside(journalPath, now);
      const std::string what = journalPath + " has no " + path_ + " to belong to";
      if (!moved.ok) return warnWith(what + " and could not be moved aside (" + moved.error + ")" + kMemoryNote);
      notes.push_back(what + "; moved it to " + moved.target);
    }
  }
  if (!existed || damaged) {
    const std::string restored = restoreNewestBackup();
    if (!restored.empty()) {
      notes.push_back((damaged ? std::string() : path_ + " is missing; ") + restored);
    } else if (damaged) {
      notes.back() += " and started with default settings";
    }
    if (restored.empty() && !createFreshFile(reason)) {
      return warnWith("cannot create " + path_ + " (" + reason + ")" + kMemoryNote);
    }
    check = openAndLoad(reason);
  }
  if (check != Check::Ok) {
    closeDatabase();
    return warnWith("cannot use " + path_ + " (" + reason + ")" +
                    (check == Check::Busy ? "; another copy of the game may be running" : "") + kMemoryNote);
  }
  persistent_ = true;
  // Once here, so that the journal's name is on disk before the first save relies on it (the
  // store's file layer does not sync the folder for a journal that is already there).
  syncFolder(dataDir);
  if (!damaged && isForeignJournal(journal) && readJournal(path_) != journal) {
    // The file itself is fine; keep what was next to it, as for a damaged one.
    const std::string journalPath = path_ + "-journal";
    const MoveAsideResult kept = keepDamagedCopy(journalPath, now, journal);
    notes.push_back(journalPath + " is not a rollback journal of " + path_ +
                    " and was dropped; the saved settings are intact" +
                    (kept.ok ? "; kept its bytes as " + kept.target : "; could not keep its bytes (" + kept.error + ")"));
  }
  if (!notes.empty()) log::warn("prefs: " + joined(notes));
  const std::vector<Backup> backups = listBackups(path_);
  lastBackupAt_ = backups.empty() ? 0 : parseLocalTime(backups.front().takenAt).value_or(0);
  return true;
}

bool PrefsStore::openReadOnly(const std::string& dataDir) {
  const std::string head = "prefs: folder " + dataDir + " is not writable";
  const std::string tail = "; progress cannot be saved this run";
  struct stat st;
  const bool existed = lstat(path_.c_str(), &st) == 0;
  if (!existed && listBackups(path_).empty()) {
    log::warn(head + kMemoryNote);
    path_.clear();
    return false;
  }
  // A save that was cut short can only be rolled back by writing; until then the file holds
  // half of it, so the backups are the sound record.
  std::string reason = existed ? std::string() : "is missing";
  const std::string journal = existed ? readJournal(path_) : std::string();
  if (!journal.empty() && journal[0] != '\0') reason = "has an unfinished save that cannot be rolled back here";
  struct stat wal;
  if (reason.empty() && lstat((path_ + "-wal").c_str(), &wal) == 0) reason = "has a write-ahead log beside it";
  Entries entries;
  if (reason.empty() && !readStoreFile(path_, entries, reason)) reason = "is damaged (" + reason + ")";
  if (reason.empty()) {
    cache_ = std::move(entries);
    readOnly_ = true;
    log::warn(head + "; loaded the saved record from " + path_ + " read-only" + tail);
    path_.clear();
    return false;
  }
  for (const Backup& b : listBackups(path_)) {
    std::string ignored;
    if (!readStoreFile(b.path, entries, ignored)) continue;
    cache_ = std::move(entries);
    readOnly_ = true;
    log::warn(head + " and " + path_ + " " + reason + "; playing the " + backupLabel(b, cache_) + " read-only" + tail);
    path_.clear();
    return false;
  }
  log::warn(head + " and " + path_ + " " + reason + kMemoryNote);
  path_.clear();
  return false;
}

bool PrefsStore::createFreshFile(std::string& reason) {
  // Built under a temporary name and renamed into place, so a start killed halfway never
  // leaves a short prefs.db that the next start would have to call damaged.
  const std::string temp = path_ + ".new";
  unlink(temp.c_str());  // a leftover of such a start: no record was ever in it
  const int fd = openPrivateFile(temp, O_RDWR | O_CREAT | O_EXCL);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  ::close(fd);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
  reason = rc == SQLITE_OK ? std::string() : (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK) {
    rc = SQLITE_ERROR;
    reason = "cannot close the new file";
  }
  if (rc == SQLITE_OK) {
    const int err = renameNoReplace(temp, path_);
    if (err != 0 && err != EEXIST) reason = std::strerror(err);
    if (err == 0) syncFolder(fs::path(path_).parent_path().string());
    if (err == 0 || err == EEXIST) rc = SQLITE_OK, reason.clear();
    else rc = SQLITE_ERROR;
  }
  unlink(temp.c_str());
  return rc == SQLITE_OK;
}

PrefsStore::Check PrefsStore::openAndLoad(std::string& reason) {
  auto fail = [&](int rc) {
    reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return isBusy(rc) ? Check::Busy : Check::Damaged;
  };
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, storeVfsName());
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);

  // Verify before anything is written, so a damaged file is moved aside exactly as found.
  bool empty = false;
  if (const Verdict v = verifyStore(db_, empty, reason); v != Verdict::Ok) return v == Verdict::Busy ? Check::Busy : Check::Damaged;

  // A rollback journal rather than WAL: the file is written a few times a minute at most,
  // so WAL's concurrent readers buy nothing, and this way there is no -shm shared-memory
  // file (which fails on some network mounts). TRUNCATE rather than DELETE because with
  // synchronous=FULL a truncated journal is fsynced at commit, whereas a deleted one would
  // need the folder synced too (synchronous=EXTRA) to survive a power cut.
  if ((rc = sqlite3_exec(db_, "PRAGMA journal_mode=TRUNCATE; PRAGMA synchronous=FULL",
                         nullptr, nullptr, nullptr)) != SQLITE_OK) {
    return fail(rc);
  }
  if (empty && (rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr)) != SQLITE_OK) {
    return fail(rc);
  }
  int skipped = 0;
  if (const Verdict v = loadEntries(db_, cache_, skipped, reason); v != Verdict::Ok) return v == Verdict::Busy ? Check::Busy : Check::Damaged;
  if (skipped > 0) {
    log::warn("prefs: ignored " + std::to_string(skipped) + " entries of " + path_ +
              " whose value does not match its int/float/string kind");
  }
  if (!prepareStatements()) return fail(sqlite3_errcode(db_));
  return Check::Ok;
}

bool PrefsStore::readStoreFile(const std::string& file, Entries& out, std::string& reason, int* sequence) {
  out.clear();
  if (sequence) *sequence = 0;
  struct stat st;
  if (lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = "not a file";
    return false;
  }
  if (st.st_size < kSmallestDatabase) {
    reason = tooShort(st.st_size);
    return false;
  }
  // immutable: no locks, no journal, nothing written, so it works in a read-only folder and
  // leaves the file exactly as it was.
  sqlite3* db = nullptr;
  const std::string uri = "file:" + uriPath(file) + "?immutable=1";
  int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr);
  bool ok = false;
  if (rc != SQLITE_OK) {
    reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  } else {
    bool empty = false;
    int skipped = 0;
    if (verifyStore(db, empty, reason) == Verdict::Ok && !empty && loadEntries(db, out, skipped, reason) == Verdict::Ok) {
      ok = skipped == 0;
      if (!ok) reason = std::to_string(skipped) + " entries of no known kind";
      if (ok && sequence) *sequence = userVersion(db);
    } else if (empty) {
      reason = "no record in it";
    }
  }
  sqlite3_close(db);
  if (!ok) out.clear();
  return ok;
}

bool PrefsStore::prepareStatements() {
  return sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)",
                            -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                            &erase_, nullptr) == SQLITE_OK;
}

void PrefsStore::closeDatabase() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(erase_);
  sqlite3_close_v2(db_);
  upsert_ = erase_ = nullptr;
  db_ = nullptr;
  cache_.clear();
}

void PrefsStore::close() {
  if (groupDepth_ > 0) {
    log::warn("prefs: closed " + (persistent_ ? path_ : std::string("the store")) +
              " inside an unfinished group of writes; none of them were kept");
    rollbackGroup();
  }
  closeDatabase();
  persistent_ = false;
  writeWarned_ = false;
  path_.clear();
}

int PrefsStore::getInt(std::string_view key, int def) const {
  const auto it = cache_.find(key);
  const int* v = it != cache_.end() ? std::get_if<int>(&it->second) : nullptr;
  return v != nullptr ? *v : def;
}

float PrefsStore::getFloat(std::string_view key, float def) const {
  const auto it = cache_.find(key);
  const float* v = it != cache_.end() ? std::get_if<float>(&it->second) : nullptr;
  return v != nullptr ? *v : def;
}

std::string PrefsStore::getString(std::string_view key, std::string def) const {
  const auto it = cache_.find(key);
  const std::string* v = it != cache_.end() ? std::get_if<std::string>(&it->second) : nullptr;
  return v != nullptr ? *v : def;
}

bool PrefsStore::hasKey(std::string_view key) const { return cache_.find(key) != cache_.end(); }

bool PrefsStore::setInt(std::string_view key, int value) { return writeValue(key, value); }

bool PrefsStore::setFloat(std::string_view key, float value) {
  if (std::isnan(value)) {
    // SQLite would store NaN as NULL, which reads back as no value at all.
    log::warn("prefs: refused to save NaN for " + quoted(key) + "; expected a number");
    return false;
  }
  return writeValue(key, value);
}

bool PrefsStore::setString(std::string_view key, std::string_view value) {
  return writeValue(key, std::string(value));
}

bool PrefsStore::writeValue(std::string_view key, const Value& value) {
  if (groupDepth_ > 0 && groupFailed_) return false;  // the group will be rolled back anyway
  // The file already holds it (the cache is what it holds): a transaction would only cost
  // its syncs. The settings write their switches at every level's start, most often unchanged.
  if (const auto it = cache_.find(key); it != cache_.end() && it->second == value) return true;
  if (db_ != nullptr) {
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(value.index()));
    if (const int* i = std::get_if<int>(&value)) sqlite3_bind_int(upsert_, 3, *i);
    if (const float* f = std::get_if<float>(&value)) sqlite3_bind_double(upsert_, 3, *f);
    if (const std::string* s = std::get_if<std::string>(&value)) {
      sqlite3_bind_text(upsert_, 3, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
    }
    if (!run(upsert_, "save " + quoted(key))) return false;
  }
  if (const auto it = cache_.find(key); it != cache_.end()) {
    it->second = value;
  } else {
    cache_.emplace(std::string(key), value);
  }
  return true;
}

bool PrefsStore::deleteKey(std::string_view key) {
  if (groupDepth_ > 0 && groupFailed_) return false;
  if (cache_.find(key) == cache_.end()) return true;  // nothing stored to delete
  if (db_ != nullptr) {
    sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (!run(erase_, "delete " + quoted(key))) return false;
  }
  if (const auto it = cache_.find(key); it != cache_.end()) cache_.erase(it);
  return true;
}

bool PrefsStore::deleteAll() {
  if (groupDepth_ > 0 && groupFailed_) return false;
  if (db_ != nullptr && !exec("DELETE FROM prefs", "delete all settings")) return false;
  cache_.clear();
  return true;
}

void PrefsStore::beginGroup(std::string_view what) {
  if (groupDepth_++ > 0) return;
  groupWhat_ = what;
  groupFailed_ = false;
  groupSnapshot_ = cache_;
  if (db_ != nullptr && !exec("BEGIN", "start a group of writes")) groupFailed_ = true;
}

bool PrefsStore::commitGroup() {
  assert(groupDepth_ > 0 && "PrefsStore::commitGroup: call beginGroup() first, or use PrefsStore::Group");
  if (groupDepth_ == 0) return false;
  if (--groupDepth_ > 0) return !groupFailed_;
  if (!groupFailed_ && (db_ == nullptr || exec("COMMIT", "commit a group of writes"))) {
    groupSnapshot_.clear();
    groupWhat_.clear();
    writeWarned_ = groupWarned_ = false;
    if (db_ != nullptr) persistStoreWrites();
    return true;
  }
  rollbackGroup();
  return false;
}

void PrefsStore::rollbackGroup() {
  // SQLite ends the transaction itself after some errors (disk full, I/O); then there is
  // nothing left to roll back.
  if (db_ != nullptr && sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  cache_ = std::move(groupSnapshot_);
  groupSnapshot_.clear();
  groupWhat_.clear();
  groupDepth_ = 0;
  groupFailed_ = false;
}

bool PrefsStore::run(sqlite3_stmt* stmt, std::string_view what) {
  const int rc = sqlite3_step(stmt);
  const std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (rc == SQLITE_DONE) {
    if (groupDepth_ == 0) {
      writeWarned_ = groupWarned_ = false;  // only a commit proves the file works again
      persistStoreWrites();
    }
    return true;
  }
  warnWrite(what, message);
  return false;
}

bool PrefsStore::exec(const char* sql, std::string_view what) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) {
    if (groupDepth_ == 0) writeWarned_ = groupWarned_ = false;
    return true;
  }
  warnWrite(what, sqlite3_errmsg(db_));
  return false;
}

void PrefsStore::warnWrite(std::string_view what, std::string_view error) {
  if (groupDepth_ > 0) groupFailed_ = true;
  // The commit of a group runs after its depth went back to 0; its name still holds.
  const bool named = !groupWhat_.empty();
  if (named ? groupWarned_ : writeWarned_) return;
  writeWarned_ = true;
  if (named) {
    groupWarned_ = true;
    log::warn("prefs: could not save the " + groupWhat_ + " (" + std::string(error) + ") in " + path_ + "; the last saved " +
              groupWhat_ + " is kept");
    return;
  }
  log::warn("prefs: could not " + std::string(what) + " (" + std::string(error) + ") in " + path_ +
            "; the last saved settings are kept");
}

bool PrefsStore::fileMatches(std::string* why) const {
  auto fail = [&](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  if (!persistent_) return true;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    const std::string error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return fail(path_ + " does not open: " + error);
  }
  Cache stored;
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &stmt, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    std::string key(text != nullptr ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    const int kind = sqlite3_column_int(stmt, 1);
    if (kind == kInt) stored.insert_or_assign(std::move(key), static_cast<int>(sqlite3_column_int64(stmt, 2)));
    else if (kind == kFloat) stored.insert_or_assign(std::move(key), static_cast<float>(sqlite3_column_double(stmt, 2)));
    else {
      const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
      stored.insert_or_assign(std::move(key), std::string(v != nullptr ? v : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 2))));
    }
    rc = SQLITE_OK;
  }
  const std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  if (!error.empty()) return fail(path_ + " does not load: " + error);
  auto show = [](const Value& v) {
    if (const int* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&v)) return std::to_string(*f);
    return "\"" + std::get<std::string>(v) + "\"";
  };
  for (const auto& [key, value] : cache_) {
    auto it = stored.find(key);
    if (it == stored.end()) return fail("\"" + key + "\" is held as " + show(value) + " but not in " + path_);
    if (it->second != value)
      return fail("\"" + key + "\" is held as " + show(value) + " but stored as " + show(it->second));
  }
  for (const auto& [key, value] : stored)
    if (!cache_.count(key)) return fail("\"" + key + "\" is stored as " + show(value) + " but not held");
  return true;
}

}  // namespace fc
