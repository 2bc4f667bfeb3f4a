#pragma once
// The store's record as a small, versioned JSON file, to carry it to another machine or keep
// it outside the data folder:
//
//   {"format": "firecrew-save", "version": 1,
//    "record": {"gamelevel": {"type": "int", "value": 3}, "moneyTotal": {"type": "float",
//               "value": 1520.5}, "exittime": {"type": "text", "value": "2026-05-01 10:00:00"}},
//    "checksum": "<eight hex digits>"}
//
// The checksum is the CRC-32 (as zlib's crc32) of the record's canonical text, one line
// "key<TAB>type<TAB>value<LF>" per key in byte order of the keys, an int in decimal, a float
// as printf "%.9g", a text as it is. What each key may hold is the caller's business.
#include <string>

#include "platform/prefs/prefs_store.h"

namespace fc {

inline constexpr int kRecordFileVersion = 1;

/// The JSON text of `entries`, ending in a newline.
std::string writeRecordFile(const PrefsStore::Entries& entries);

/// Parses a record file: format, version, the type and value of every key, the checksum.
/// False with `error` (one line, naming what is wrong) for anything else.
bool readRecordFile(const std::string& text, PrefsStore::Entries& out, std::string& error);

}  // namespace fc
