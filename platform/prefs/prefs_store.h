#pragma once
// The game's persistent key-value store (settings, exit time, progress flags) on SQLite.
//
// Values are int, float or string, each key holding one of them; a key read as another type
// gives the caller's default. Reads come from an in-memory copy, so they are cheap enough
// for every frame; writes go through to the file at once, each in its own durable
// transaction, or batched in a group that commits all or nothing.
//
// The file is dataDir/prefs.db. A damaged one is renamed aside (never deleted or
// overwritten) and the newest good backup takes its place, or a fresh store when there is
// none. Files beside it that SQLite would read but that are not its own (a rollback journal
// of another copy of the file or of an earlier save, any write-ahead log or its shared-memory
// file, which this store never writes, a directory or link in a companion's place) are renamed
// aside the same way before SQLite could play them back, and the file opens untouched; the
// journal of an interrupted save is rolled back as usual. In a folder that cannot be written
// the record is read once and the game plays it from memory; when the folder cannot be used
// at all, the store starts from defaults in memory. Either way the game goes on, and one
// warning line says what happened. Files are made 0600 and opened without following links.
//
// Backups: backup() copies the record to prefs.db.backup-YYYYMMDD-HHMMSS[-N], reads the copy
// back and keeps it only if it holds exactly the record; the newest kBackupsKept are kept.
// "Newest" is by a sequence number stored inside each backup (the file's SQLite user_version),
// one past the highest of the backups there, never by the time in the name: a clock that was
// wrong when a backup was taken must not make the game drop the next ones or restore a stale
// record. A file with a backup's name that is not a sound record is no backup: it is never
// restored and never deleted.
// Not thread-safe: use it from one thread.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace fc {

class PrefsStore {
 public:
  /// Batches the writes made while it lives into one transaction, committed when it goes
  /// out of scope (or earlier by commit()). Groups nest; only the outermost one commits.
  /// End every group before closing the store.
  class Group {
   public:
    /// `what` names the group's writes ("progress") in the warning when they cannot be
    /// saved; an outer group's name counts.
    explicit Group(PrefsStore& store, std::string_view what = {}) : store_(&store) { store_->beginGroup(what); }
    ~Group() { commit(); }
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;
    /// Ends the group now; false if its writes could not be committed (none of them kept).
    bool commit();

   private:
    PrefsStore* store_;  // null once committed
  };

  using Value = std::variant<int, float, std::string>;
  using Entries = std::map<std::string, Value, std::less<>>;
  /// Names the record a backup holds (for example its level) in the line that reports a
  /// restore; the store itself knows nothing of what its keys mean.
  using Summary = std::function<std::string(const Entries&)>;

  enum class BackupWhen {
    Now,    // a milestone (a level change, before an import): always
    IfDue,  // a routine save: only when the newest backup is kBackupIntervalSeconds old
  };
  static constexpr int kBackupsKept = 3;
  static constexpr double kBackupIntervalSeconds = 5 * 60;

  struct Backup {
    std::string path;
    std::string takenAt;  // local "YYYY-MM-DD HH:MM:SS", from the name, as the clock said then
    int sequence = 0;     // stored inside; 0 for a backup written before backups had one
  };

  /// A store that is not open yet behaves like the in-memory fallback.
  PrefsStore() = default;
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  /// $XDG_DATA_HOME/firecrew, or $HOME/.local/share/firecrew (home from the password
  /// database when HOME is unset). Empty if no home folder is known.
  static std::string defaultDataDir();

  /// Opens (creating as needed) dataDir/prefs.db and loads it. False if the folder cannot
  /// be written: the store then runs in memory, from the record read read-only when there
  /// is one (isReadOnly()), else from defaults. A damaged file is moved aside to
  /// prefs.db.damaged-YYYYMMDD-HHMMSS[-N] and the newest good backup is restored, or the
  /// store starts empty (that returns true); a foreign companion goes to
  /// prefs.db-journal.damaged-... (-wal, -shm) the same way. A missing prefs.db next to
  /// backups is restored from the newest good one.
  bool open(const std::string& dataDir);
  void setSummary(Summary summary) { summary_ = std::move(summary); }
  /// Closes the file; an unfinished group is rolled back. The store then runs in memory.
  void close();

  int getInt(std::string_view key, int def) const;
  float getFloat(std::string_view key, float def) const;
  std::string getString(std::string_view key, std::string def) const;
  bool hasKey(std::string_view key) const;

  /// Each write returns false if it could not be stored; the value read back then stays the
  /// last one stored. NaN floats are refused. Writing the value a key already holds (or
  /// deleting an absent key) touches nothing and succeeds.
  bool setInt(std::string_view key, int value);
  bool setFloat(std::string_view key, float value);
  bool setString(std::string_view key, std::string_view value);
  bool deleteKey(std::string_view key);
  bool deleteAll();

  void beginGroup(std::string_view what = {});
  /// Ends the innermost group. The outermost one commits every write since its begin, or on
  /// any failure keeps none of them and returns false. Must pair with beginGroup().
  bool commitGroup();

  /// Every stored key and its value.
  const Entries& entries() const { return cache_; }
  /// Replaces every key with `entries` in one all-or-nothing group.
  bool replaceAll(const Entries& entries);

  /// Copies the record to a new backup (see BackupWhen), checks the copy and drops the
  /// oldest beyond kBackupsKept. True if a backup was taken. Outside a group only.
  bool backup(BackupWhen when);
  /// The backups beside `storeFile` that hold a sound record, newest first: by the sequence
  /// number inside, then (for backups without one) by the time in the name. Their paths are
  /// in the folder with its links resolved.
  static std::vector<Backup> listBackups(const std::string& storeFile);
  /// Reads a store file without changing it or its companions: false, with `reason`, if it
  /// is not a sound store of this kind or holds entries of no known kind. `sequence`, when
  /// given, receives the backup sequence number stored in the file (0 when it has none).
  static bool readStoreFile(const std::string& file, Entries& out, std::string& reason, int* sequence = nullptr);

  /// Reads the file again through a read-only connection of its own and compares every
  /// stored value with the ones this store holds: true when the file loads and they agree.
  /// Otherwise false, and `why` says what differs. A store in memory has nothing to compare
  /// (true); call it between groups, not inside one.
  bool fileMatches(std::string* why) const;

  /// The prefs.db this store reads and writes; empty while it runs in memory.
  std::string path() const { return persistent_ ? path_ : std::string(); }
  bool isPersistent() const { return persistent_; }
  /// Runs in memory from a record read out of a folder that cannot be written.
  bool isReadOnly() const { return readOnly_; }

 private:
  using Cache = Entries;
  enum class Check { Ok, Busy, Damaged };

  bool openReadOnly(const std::string& dataDir);
  bool createFreshFile(std::string& reason);
  std::string restoreNewestBackup();
  std::string backupLabel(const Backup& b, const Entries& e) const;
  Check openAndLoad(std::string& reason);
  bool prepareStatements();
  void closeDatabase();
  bool writeValue(std::string_view key, const Value& value);
  bool run(sqlite3_stmt* stmt, std::string_view what);
  bool exec(const char* sql, std::string_view what);
  void warnWrite(std::string_view what, std::string_view error);
  void rollbackGroup();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  std::string path_;
  bool persistent_ = false;
  bool readOnly_ = false;
  Summary summary_;
  double lastBackupAt_ = 0;  // epoch seconds of the newest backup; 0 for none
  bool backupWarned_ = false;
  Cache cache_;
  Cache groupSnapshot_;   // cache_ as it was when the outermost group began
  int groupDepth_ = 0;
  bool groupFailed_ = false;
  bool writeWarned_ = false;  // one warning per run of failing writes, not one per frame
  // A named group warns once per run of failures too, even after a single write warned: the
  // line must say the progress was not saved, not only a setting.
  std::string groupWhat_;
  bool groupWarned_ = false;
};

}  // namespace fc
