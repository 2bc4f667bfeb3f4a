#pragma once
// The game's persistent key-value store (settings, exit time, progress flags) on SQLite.
//
// Values are int, float or string, each key holding one of them; a key read as another type
// gives the caller's default. Reads come from an in-memory copy, so they are cheap enough
// for every frame; writes go through to the file at once, each in its own durable
// transaction, or batched in a group that commits all or nothing.
//
// The file is dataDir/prefs.db. A damaged one is renamed aside (never deleted or
// overwritten) and a fresh store is started. A rollback journal next to it that is not its
// own (copied in from another copy of the file, or an old one of an earlier save) is renamed
// aside the same way before SQLite could play it back, and the file opens untouched; the
// journal of an interrupted save is rolled back as usual. When the folder cannot be used at
// all, the store keeps its values in memory for this run only. Either way the game goes on,
// and one warning line says what happened. Not thread-safe: use it from one thread.
#include <map>
#include <string>
#include <string_view>
#include <variant>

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
    explicit Group(PrefsStore& store) : store_(&store) { store_->beginGroup(); }
    ~Group() { commit(); }
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;
    /// Ends the group now; false if its writes could not be committed (none of them kept).
    bool commit();

   private:
    PrefsStore* store_;  // null once committed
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
  /// be used: the store then runs in memory from defaults. A damaged file is moved aside to
  /// prefs.db.damaged-YYYYMMDD-HHMMSS[-N] and the store starts empty (that returns true); a
  /// foreign journal goes to prefs.db-journal.damaged-YYYYMMDD-HHMMSS[-N].
  bool open(const std::string& dataDir);
  /// Closes the file; an unfinished group is rolled back. The store then runs in memory.
  void close();

  int getInt(std::string_view key, int def) const;
  float getFloat(std::string_view key, float def) const;
  std::string getString(std::string_view key, std::string def) const;
  bool hasKey(std::string_view key) const;

  /// Each write returns false if it could not be stored; the value read back then stays the
  /// last one stored. NaN floats are refused.
  bool setInt(std::string_view key, int value);
  bool setFloat(std::string_view key, float value);
  bool setString(std::string_view key, std::string_view value);
  bool deleteKey(std::string_view key);
  bool deleteAll();

  void beginGroup();
  /// Ends the innermost group. The outermost one commits every write since its begin, or on
  /// any failure keeps none of them and returns false. Must pair with beginGroup().
  bool commitGroup();

  /// Reads the file again through a read-only connection of its own and compares every
  /// stored value with the ones this store holds: true when the file loads and they agree.
  /// Otherwise false, and `why` says what differs. A store in memory has nothing to compare
  /// (true); call it between groups, not inside one.
  bool fileMatches(std::string* why) const;

  /// The prefs.db this store reads and writes; empty while it runs in memory.
  std::string path() const { return persistent_ ? path_ : std::string(); }
  bool isPersistent() const { return persistent_; }

 private:
  using Value = std::variant<int, float, std::string>;
  using Cache = std::map<std::string, Value, std::less<>>;
  enum class Check { Ok, Busy, Damaged };

  Check openAndLoad(std::string& reason);
  bool prepareStatements();
  void closeDatabase();
  bool writeValue(std::string_view key, const Value& value);
  bool run(sqlite3_stmt* stmt, std::string_view what);
  bool exec(const char* sql, std::string_view what);
  void warnWrite(std::string_view what);
  void rollbackGroup();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  std::string path_;
  bool persistent_ = false;
  Cache cache_;
  Cache groupSnapshot_;   // cache_ as it was when the outermost group began
  int groupDepth_ = 0;
  bool groupFailed_ = false;
  bool writeWarned_ = false;  // one warning per run of failing writes, not one per frame
};

}  // namespace fc
