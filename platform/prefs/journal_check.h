#pragma once
// Tells whether the hot rollback journal next to an SQLite file is that file's own.
//
// SQLite plays a hot journal (one whose first byte is not zero) back into the file on the
// next open without asking where it came from. A journal copied in from another copy of the
// file, or an old one of an earlier save brought back by a restore, would overwrite good
// pages with foreign ones. This check reads the journal and the file's first page the way
// SQLite will and answers before SQLite sees them. Only for files in rollback-journal mode
// without auto-vacuum (the file never shrinks inside a transaction).
#include <cstdint>
#include <string>
#include <string_view>

namespace fc {

enum class JournalVerdict {
  None,     // no journal SQLite would play back, or no database to judge it against
  Own,      // left by an interrupted transaction of this file: SQLite must roll it back
  Live,     // a transaction of another connection is writing it right now: leave it alone
  Foreign,  // not this file's: playing it back would damage the file
};

struct JournalCheck {
  JournalVerdict verdict = JournalVerdict::None;
  std::string reason;  // for Foreign: what gave it away
};

/// Judges `journal` (the bytes of the "-journal" file) against the database's first page
/// `page1` (at least its 100-byte header; the whole page when available) and its size in
/// bytes. None when SQLite would not play the journal back (not hot, no valid header) or
/// `page1` is not an SQLite header.
JournalCheck judgeJournal(std::string_view journal, std::string_view page1, int64_t fileBytes);

/// Reads `dbFile`'s journal and first page through SQLite's default file layer (which keeps
/// the locks of other connections of this process intact) and judges them; Live when a
/// writer holds the file's reserved lock.
JournalCheck checkJournal(const std::string& dbFile);

/// False when `dbFile` does not start with the 16-byte SQLite header (true when it cannot be
/// read: SQLite will say what is wrong). Read through SQLite's file layer, as checkJournal.
bool hasDatabaseHeader(const std::string& dbFile);

}  // namespace fc
