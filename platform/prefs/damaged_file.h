#pragma once
// Moves a damaged SQLite file out of the way without losing a byte of it.
//
// The file is renamed to "<file>.damaged-YYYYMMDD-HHMMSS" (local time), with "-1", "-2" ...
// added when that name is taken, so earlier damaged copies are never replaced. Its
// "-journal", "-wal" and "-shm" companions move with it under the new name, which keeps the
// copy openable with its journal for inspection and stops a stale journal from being
// played back into the fresh file that replaces it. Nothing is ever deleted.
#include <string>

namespace fc {

struct MoveAsideResult {
  bool ok = false;
  std::string target;  // the new name of the file when ok
  std::string error;   // what failed when not ok
};

/// How much of a journal readJournal keeps.
inline constexpr long long kJournalBytesKept = 16LL << 20;

/// The bytes of `file`'s rollback journal (up to kJournalBytesKept; empty if none). Read it before
/// SQLite opens the file: SQLite discards a journal it cannot play back, and next to a
/// damaged file that journal is evidence worth keeping.
std::string readJournal(const std::string& file);

/// Renames `file` and its companions aside; `epochSeconds` stamps the new name. If the
/// journal is gone by now, `journalBefore` (from readJournal) is written in its place.
MoveAsideResult moveDamagedFileAside(const std::string& file, double epochSeconds,
                                     const std::string& journalBefore = {});

/// Writes `bytes` to a free "<file>.damaged-YYYYMMDD-HHMMSS[-N]" name: the copy of a file
/// that no longer exists as it was (SQLite deletes a journal it cannot play back). Never
/// replaces a file.
MoveAsideResult keepDamagedCopy(const std::string& file, double epochSeconds, const std::string& bytes);

/// rename(2) that never replaces `to`: 0, or EEXIST when `to` is taken, or the errno.
int renameNoReplace(const std::string& from, const std::string& to);

/// Local time of `epochSeconds` as "YYYYMMDD-HHMMSS", the stamp in the names of kept files.
std::string fileStamp(double epochSeconds);

}  // namespace fc
