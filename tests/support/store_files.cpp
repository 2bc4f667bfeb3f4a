/*
 * Gives store tests scratch folders, raw file access and records whose damage shows. saveRecord
 * derives every value from one counter, so recordOf can tell a whole record from a mixture of
 * saves, while integrityCheck examines the database through SQLite. makeScratchDir silences the
 * log echo and removeScratchDir restores it, so call them in pairs.
 */
#include "tests/support/store_files.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"

namespace fc::test {

namespace fs = std::filesystem;

namespace {
// The game's progress keys besides money and the exit time.
constexpr const char* kIntKeys[] = {"numItemRobbed", "gamelevel", "levelStreng", "levelSpeed", "levelWorker"};
}  // namespace

fs::path makeScratchDir(const char* prefix) {
  std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
  // mkdtemp writes the final name into the pattern; on failure the path is empty and the echo
  // stays on.
  if (!mkdtemp(pattern.data())) return {};
  log::setEcho(false);
  return pattern;
}

void removeScratchDir(const fs::path& dir) {
  log::setEcho(true);
  if (dir.empty()) return;
  std::error_code ec;
  // Deleting entries needs write and search rights on the folder, which a test may have removed.
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(dir, ec);
}

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

bool saveRecord(PrefsStore& prefs, int counter) {
  PrefsStore::Group group(prefs);
  prefs.setFloat("moneyTotal", static_cast<float>(counter));
  for (const char* key : kIntKeys) prefs.setInt(key, counter);
  prefs.setString("exittime", std::to_string(counter));
  return group.commit();
}

// With gamelevel 8 but exittime "7" the result is -1; an empty store matches the defaults and
// gives 0.
int recordOf(const PrefsStore& prefs) {
  const int counter = prefs.getInt("gamelevel", 0);
  bool whole = prefs.getFloat("moneyTotal", 0.0f) == static_cast<float>(counter) &&
               prefs.getString("exittime", "0") == std::to_string(counter);
  for (const char* key : kIntKeys) whole = whole && prefs.getInt(key, 0) == counter;
  return whole ? counter : -1;
}

std::string integrityCheck(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string verdict = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      // The text belongs to the statement, so it is copied before sqlite3_finalize.
      verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    } else {
      verdict = sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
  }
  // A failed open can still leave a handle to release.
  sqlite3_close(db);
  return verdict;
}

}  // namespace fc::test
