/*
 * Turns the store's typed entries into JSON text and back, refusing text it cannot restore in
 * full. Writing and reading meet in checksumOf, which hashes the entries themselves rather than
 * the JSON around them, so both sides must render a value identically. The reader works inward
 * from the envelope to each entry, then compares checksums, and stops at the first problem with a
 * one-line error.
 */
#include "platform/prefs/record_file.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/quoted_text.h"

namespace fc {
namespace {

using nlohmann::json;

constexpr const char* kFormat = "firecrew-save";
// Indexed by value.index(). The names also go into the checksum and are compared as literals in
// readRecordFile, so renaming one makes existing files unreadable.
constexpr const char* kTypeNames[] = {"int", "float", "text"};  // PrefsStore::Value's order

uint32_t crc32(const std::string& bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      // One step per bit, lowest bit first, so each table entry holds the effect of a whole byte
      // and the loop below needs one lookup per byte.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (const char ch : bytes) c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string checksumOf(const PrefsStore::Entries& entries) {
  std::string canonical;
  for (const auto& [key, value] : entries) {
    // The type name is hashed too, so an int 3 and a text "3" under one key give different
    // checksums.
    canonical += key + "\t" + kTypeNames[value.index()] + "\t";
    if (const int* i = std::get_if<int>(&value)) canonical += std::to_string(*i);
    if (const float* f = std::get_if<float>(&value)) {
      char text[32];
      // Nine significant digits tell any two distinct finite floats apart, so a changed float
      // changes the hashed text; 1520.5 prints as "1520.5".
      std::snprintf(text, sizeof text, "%.9g", static_cast<double>(*f));
      canonical += text;
    }
    if (const std::string* s = std::get_if<std::string>(&value)) canonical += *s;
    canonical += "\n";
  }
  char hex[16];
  // Zero padding keeps the width at eight digits: an empty record leaves the CRC at 0 and yields
  // "00000000".
  std::snprintf(hex, sizeof hex, "%08x", crc32(canonical));
  return hex;
}

// A value from the file as an error line shows it: a text quoted and escaped, anything else
// as JSON; cut short either way.
std::string shown(const json& v) {
  if (v.is_string()) return quotedText(v.get<std::string>());
  std::string text = v.dump(-1, ' ', false, json::error_handler_t::replace);
  constexpr size_t kShownBytes = 48;
  if (text.size() > kShownBytes) text = text.substr(0, kShownBytes) + "\u2026";
  return text;
}

// An int of the file, checked as an integer (through a double, values near the top of the
// range would round onto or past it).
bool asInt(const json& v, int& out) {
  // Unsigned values are tested first because one above the signed 64-bit range would wrap if read
  // as signed. 2147483647 passes, 2147483648 is refused.
  if (v.is_number_unsigned()) {
    const auto u = v.get<json::number_unsigned_t>();
    if (u > static_cast<json::number_unsigned_t>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(u);
    return true;
  }
  if (!v.is_number_integer()) return false;
  const auto i = v.get<json::number_integer_t>();
  if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(i);
  return true;
}

}  // namespace

std::string writeRecordFile(const PrefsStore::Entries& entries) {
  // Made an object explicitly: with no entries it would otherwise be written as null, which the
  // reader rejects.
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  for (const auto& [key, value] : entries) {
    nlohmann::ordered_json entry;
    entry["type"] = kTypeNames[value.index()];
    // A float widens to double here without loss, so the reader's narrowing gives back the same
    // float.
    std::visit([&](const auto& v) { entry["value"] = v; }, value);
    record[key] = std::move(entry);
  }
  nlohmann::ordered_json file;
  file["format"] = kFormat;
  file["version"] = kRecordFileVersion;
  file["record"] = std::move(record);
  file["checksum"] = checksumOf(entries);
  // Infinite money cannot be written as JSON: null, which the reader refuses.
  return file.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

bool readRecordFile(const std::string& text, PrefsStore::Entries& out, std::string& error) {
  // Cleared first and filled only after the last check, so a failed read leaves it empty.
  out.clear();
  const json file = json::parse(text, nullptr, false);
  if (file.is_discarded()) {
    error = "not a JSON file";
    return false;
  }
  // contains must come before the lookup: operator[] on a const json requires the key to exist.
  if (!file.is_object() || !file.contains("format") || file["format"] != kFormat) {
    error = std::string("expected \"format\": \"") + kFormat + "\"";
    return false;
  }
  if (!file.contains("version") || !file["version"].is_number_integer()) {
    error = "expected an integer \"version\"";
    return false;
  }
  if (file["version"] != kRecordFileVersion) {
    error = "version " + file["version"].dump() + " is not one this game reads (expected " +
            std::to_string(kRecordFileVersion) + ")";
    return false;
  }
  if (!file.contains("record") || !file["record"].is_object()) {
    error = "expected a \"record\" object";
    return false;
  }
  PrefsStore::Entries entries;
  for (const auto& [key, entry] : file["record"].items()) {
    const std::string name = quotedText(key);
    if (!entry.is_object() || !entry.contains("type") || !entry.contains("value") || !entry["type"].is_string()) {
      error = name + ": expected {\"type\": ..., \"value\": ...}";
      return false;
    }
    const std::string type = entry["type"];
    const json& v = entry["value"];
    int integer = 0;
    // An int out of range or with a fraction fails asInt and falls through to the last branch,
    // which reports it: 2.5 gives "expected an int value, got 2.5".
    if (type == "int" && asInt(v, integer)) {
      entries.emplace(key, integer);
    } else if (type == "float" && v.is_number()) {
      // The nearest float: a value written by hand need not be one exactly.
      const double d = v.get<double>();
      // Checked before the cast, since converting a double beyond float's range is undefined; 1e39
      // is refused here.
      if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        error = name + ": expected a float, got " + shown(v);
        return false;
      }
      entries.emplace(key, static_cast<float>(d));
    } else if (type == "text" && v.is_string()) {
      entries.emplace(key, v.get<std::string>());
    } else {
      error = type == "int" || type == "float" || type == "text"
                  ? name + ": expected " + (type == "int" ? "an int" : type == "float" ? "a float" : "a text") + " value, got " + shown(v)
                  : name + ": type " + quotedText(type) + " is not int, float or text";
      return false;
    }
  }
  if (!file.contains("checksum") || !file["checksum"].is_string()) {
    error = "expected a \"checksum\"";
    return false;
  }
  // Computed from the parsed entries, so reindenting the file or writing 1520.50 for 1520.5 still
  // matches. The comparison is exact, so the hex digits must be lowercase.
  if (const std::string want = checksumOf(entries); file["checksum"] != want) {
    error = "checksum " + shown(file["checksum"]) + " does not match the record (expected \"" + want + "\")";
    return false;
  }
  out = std::move(entries);
  return true;
}

}  // namespace fc
