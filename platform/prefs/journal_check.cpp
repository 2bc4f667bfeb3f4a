#include "platform/prefs/journal_check.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace fc {
namespace {

constexpr char kMagic[] = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
constexpr char kFileHeader[] = "SQLite format 3";  // with its terminating zero: 16 bytes
constexpr size_t kHeaderBytes = 28;
constexpr uint32_t kPendingByte = 0x40000000;  // SQLite's lock byte; its page is never journaled
// Journals of this store are a few pages; a bigger one is read no further than this, and one
// that does not fit is left to SQLite rather than judged from a part of it.
constexpr size_t kMaxJournalBytes = size_t{64} << 20;

uint32_t be32(std::string_view b, size_t at) {
  if (at + 4 > b.size()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

bool powerOfTwoIn(uint32_t v, uint32_t lo, uint32_t hi) { return v >= lo && v <= hi && (v & (v - 1)) == 0; }

// SQLite's page checksum: the header's nonce plus every 200th byte from the end.
uint32_t pageChecksum(uint32_t nonce, std::string_view page) {
  uint32_t sum = nonce;
  for (auto i = static_cast<int64_t>(page.size()) - 200; i > 0; i -= 200) sum += static_cast<unsigned char>(page[static_cast<size_t>(i)]);
  return sum;
}

struct Journal {
  uint32_t pageSize = 0;
  uint32_t originalPages = 0;             // the file's size in pages when the transaction began
  std::optional<std::string_view> page1;  // the first page as it was then, if the journal holds it
};

// Walks the journal as SQLite's playback does: header, its records, the next header on the
// next sector boundary; a bad header, a torn record or a bad checksum ends it. Only the
// records SQLite would write back are looked at. Nothing when the first header is not valid.
std::optional<Journal> parseJournal(std::string_view j) {
  if (j.size() < kHeaderBytes || j.compare(0, 8, kMagic, 8) != 0) return std::nullopt;
  Journal out;
  out.originalPages = be32(j, 16);
  const uint32_t sector = be32(j, 20);
  out.pageSize = be32(j, 24);
  if (!powerOfTwoIn(out.pageSize, 512, 65536) || !powerOfTwoIn(sector, 32, 65536)) return std::nullopt;
  const size_t record = out.pageSize + 8;
  const uint32_t pendingPage = kPendingByte / out.pageSize + 1;
  size_t header = 0;
  while (header + kHeaderBytes <= j.size() && j.compare(header, 8, kMagic, 8) == 0) {
    const uint32_t nonce = be32(j, header + 12);
    size_t at = header + sector;
    size_t count = be32(j, header + 8);
    // All ones: written without syncs, so the records run to the end of the file. Zero in a hot
    // journal: the count was never synced, and SQLite writes nothing back from that part.
    if (count == 0xffffffffu) count = at < j.size() ? (j.size() - at) / record : 0;
    for (size_t n = 0; n < count; ++n, at += record) {
      if (at + record > j.size()) return out;
      const uint32_t pgno = be32(j, at);
      const std::string_view page = j.substr(at + 4, out.pageSize);
      if (pgno == 0 || pgno == pendingPage || pageChecksum(nonce, page) != be32(j, at + 4 + out.pageSize)) return out;
      if (pgno == 1 && !out.page1) out.page1 = page;
    }
    header = (at + sector - 1) / sector * sector;
  }
  return out;
}

JournalCheck foreign(std::string reason) { return {JournalVerdict::Foreign, std::move(reason)}; }

}  // namespace

JournalCheck judgeJournal(std::string_view journal, std::string_view page1, int64_t fileBytes) {
  // A journal SQLite would not play back, or a file that is not a database: the caller's
  // checks of the file itself deal with those.
  if (journal.empty() || journal[0] == '\0') return {};
  if (page1.size() < 100 || page1.compare(0, sizeof kFileHeader, kFileHeader, sizeof kFileHeader) != 0) return {};
  // SQLite drops a journal without a valid first header unplayed; nothing to protect.
  const std::optional<Journal> j = parseJournal(journal);
  if (!j) return {};
  const uint32_t rawPageSize = (be32(page1, 16) >> 16) & 0xffff;
  const uint32_t pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
  if (j->pageSize != pageSize) {
    return foreign("its pages are " + std::to_string(j->pageSize) + " bytes, the file's " + std::to_string(pageSize));
  }
  // Without auto-vacuum a transaction only ever adds pages; playback cuts the file back to
  // the journal's size, which for a bigger foreign file would lose pages.
  const auto pages = static_cast<uint64_t>(fileBytes > 0 ? fileBytes : 0) / pageSize;
  if (j->originalPages > pages) {
    return foreign("it began on " + std::to_string(j->originalPages) + " pages, the file has " + std::to_string(pages));
  }
  // SQLite bumps the change counter (bytes 24..27 of page 1) exactly once per transaction,
  // when it first writes page 1 back, and only after journaling the page as it was.
  const uint32_t counter = be32(page1, 24);
  if (j->originalPages == 0) {
    // The transaction that created the file: the file can have seen no other.
    if (counter > 1) return foreign("it began on an empty file, this one is at change " + std::to_string(counter));
    return {JournalVerdict::Own, {}};
  }
  std::string_view original = page1;  // page 1 as the transaction found it
  if (j->page1) {
    const uint32_t before = be32(*j->page1, 24);
    if (counter == before) {
      // Page 1 not yet written back: the file still holds exactly the journaled copy.
      if (page1.size() >= j->pageSize && page1.substr(0, j->pageSize) != *j->page1) {
        return foreign("its first page differs from the file's at the same change " + std::to_string(counter));
      }
    } else if (counter != before + 1) {
      return foreign("it was taken at change " + std::to_string(before) + ", the file is at change " +
                     std::to_string(counter));
    }
    original = *j->page1;
  }
  // Page 1 records the file's size in pages at its last commit (valid while bytes 92..95
  // repeat the change counter); the transaction began on exactly that size.
  const uint32_t recorded = be32(original, 28);
  if (recorded != 0 && be32(original, 92) == be32(original, 24) && recorded != j->originalPages) {
    return foreign("it began on " + std::to_string(j->originalPages) + " pages where the file had " +
                   std::to_string(recorded));
  }
  // Left: the journal of this file's transaction, or a copy of one so alike (the same
  // change, size and first page) that no test on the bytes can tell it apart. Rolling such
  // a copy back gives a whole record of the file's own history at worst one save old,
  // whereas keeping a real one aside would leave a half-written file: play it back.
  return {JournalVerdict::Own, {}};
}

namespace {

// Opens `dbFile` read-only through SQLite's default file layer and runs `use` on it: closing
// any descriptor of a file drops every POSIX lock this process holds on it, SQLite's
// included, and its layer knows that. False if the file could not be opened.
template <typename Use>
bool withSqliteFile(const std::string& dbFile, Use use) {
  if (sqlite3_initialize() != SQLITE_OK) return false;
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  if (vfs == nullptr) return false;
  std::vector<char> path(static_cast<size_t>(vfs->mxPathname) + 2, '\0');  // SQLite wants two zeros at the end
  if (vfs->xFullPathname(vfs, dbFile.c_str(), vfs->mxPathname + 1, path.data()) != SQLITE_OK) return false;
  std::vector<std::max_align_t> storage(static_cast<size_t>(vfs->szOsFile) / sizeof(std::max_align_t) + 1);
  auto* file = reinterpret_cast<sqlite3_file*>(storage.data());
  int outFlags = 0;
  const int rc = vfs->xOpen(vfs, path.data(), file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &outFlags);
  if (rc != SQLITE_OK) {
    if (file->pMethods) file->pMethods->xClose(file);
    return false;
  }
  use(file);
  file->pMethods->xClose(file);
  return true;
}

}  // namespace

bool hasDatabaseHeader(const std::string& dbFile) {
  bool sound = true;
  withSqliteFile(dbFile, [&](sqlite3_file* file) {
    char head[sizeof kFileHeader] = {};
    const int read = file->pMethods->xRead(file, head, static_cast<int>(sizeof head), 0);
    sound = read == SQLITE_OK && std::string_view(head, sizeof head) == std::string_view(kFileHeader, sizeof kFileHeader);
  });
  return sound;
}

JournalCheck checkJournal(const std::string& dbFile) {
  std::string journal;
  if (FILE* f = std::fopen((dbFile + "-journal").c_str(), "rbe")) {
    char buffer[16384];
    size_t n;
    while (journal.size() <= kMaxJournalBytes && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) journal.append(buffer, n);
    std::fclose(f);
  }
  if (journal.empty() || journal[0] == '\0' || journal.size() > kMaxJournalBytes) return {};

  // Through SQLite's file layer, not open()/close(): see withSqliteFile.
  JournalCheck result;
  withSqliteFile(dbFile, [&](sqlite3_file* file) {
    sqlite3_int64 size = 0;
    int reserved = 0;
    std::string page1(65536, '\0');
    // A short read fills the rest with zeros, which the checks treat like any other bytes.
    const int read = file->pMethods->xRead(file, page1.data(), static_cast<int>(page1.size()), 0);
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK || (read != SQLITE_OK && read != SQLITE_IOERR_SHORT_READ) ||
        file->pMethods->xCheckReservedLock(file, &reserved) != SQLITE_OK) {
      return;
    }
    if (reserved) {
      result.verdict = JournalVerdict::Live;
      return;
    }
    const uint32_t raw = (be32(page1, 16) >> 16) & 0xffff;
    const size_t pageSize = raw == 1 ? 65536 : raw;
    page1.resize(std::min<size_t>(pageSize >= 512 ? pageSize : 100, static_cast<size_t>(size)));
    result = judgeJournal(journal, page1, size);
  });
  return result;
}

}  // namespace fc
