#pragma once
// A parsed JSON file that remembers where every value sits in its text.
//
// Scene and template loaders read their files through this so that semantic errors (a field
// of the wrong type, a dangling reference) can be reported as "file:line:col: ..." at the
// offending value. Parsing is nlohmann-json: no comments; a key repeated within one object is
// an error (with last-one-wins, a stray "objects": [] at the end would quietly empty a scene).
// After a successful parse one linear scan over the text records the line and column of each
// value under its JSON pointer. The scan and the sort wait for the first lookup (most documents
// are only asked where something is when they hold an error), which then costs a binary
// search; there are no parse-time hooks.
// Limits: texts over 1 GiB, nesting deeper than kMaxDepth levels, and files whose pointer
// table would dwarf the text (long keys nested deep above big arrays) are rejected.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace fc {

/// A place in a text file. Both fields are 1-based; the column counts bytes (a tab is one
/// column, a UTF-8 letter may be several) and CRLF is one line break. 0 means unknown.
struct TextPosition {
  int line = 0;
  int column = 0;

  bool known() const { return line > 0; }
  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

class JsonDocument {
 public:
  /// Deepest nesting of arrays and objects accepted; deeper files are treated as damaged.
  static constexpr int kMaxDepth = 256;

  /// Parses `text`. `fileName` is only used to prefix error lines and where().
  /// On failure returns nothing and sets *error to one line
  /// "fileName:line:col: invalid JSON: ..." (with error == nullptr the line is logged as a
  /// warning instead). Never throws.
  static std::optional<JsonDocument> parse(std::string text, std::string fileName,
                                           std::string* error);
  /// Reads the file at `path` and parses it with `path` as the file name. A missing or
  /// unreadable file gives the error line "path: cannot read file".
  static std::optional<JsonDocument> load(const std::string& path, std::string* error);

  const nlohmann::json& root() const { return root_; }
  const std::string& fileName() const { return fileName_; }

  /// Position of the first character of the value at `ptr` (for an object member, the value
  /// after the colon). {0,0} when the document has no such value.
  TextPosition positionOf(const nlohmann::json::json_pointer& ptr) const;
  /// Same, for a pointer in its string form ("/objects/0/name", keys escaped with ~0 and ~1).
  TextPosition positionOf(std::string_view pointer) const;
  /// Position of the opening quote of the member's key; {0,0} for the root, array elements
  /// and unknown pointers.
  TextPosition keyPositionOf(const nlohmann::json::json_pointer& ptr) const;
  TextPosition keyPositionOf(std::string_view pointer) const;

  /// "fileName:line:col" of the value at `ptr`, or just "fileName" when it is unknown.
  std::string where(const nlohmann::json::json_pointer& ptr) const;
  std::string where(std::string_view pointer) const;

 private:
  struct Entry {
    std::uint32_t offset = 0;  // into pointers_
    std::uint32_t length = 0;
    std::uint32_t order = 0;   // document order, to find the first repeated key
    TextPosition value;
    TextPosition key;
  };

  /// The position scan over text nlohmann has accepted; false (with one error line) when the
  /// document is too deep or has bytes after its value that nlohmann took for its end.
  bool recordPositions(const std::string& text, std::string* error) const;
  /// Sorts entries_ by pointer; false (with one error line at the second occurrence) when an
  /// object repeats a key.
  bool sortPositions(std::string* error);
  /// Sorts entries_ by pointer, once (on the first lookup).
  void sortEntries() const;
  const Entry* find(std::string_view pointer) const;
  std::string_view pointerOf(const Entry& e) const {
    return std::string_view(pointers_).substr(e.offset, e.length);
  }

  nlohmann::json root_;
  std::string fileName_;
  mutable std::string text_;    // until the position scan has run (on the first lookup)
  mutable std::string pointers_;  // every recorded pointer, back to back
  mutable std::vector<Entry> entries_;  // sorted by pointer when first looked up
  mutable bool sorted_ = false;
};

/// The largest pointer table the position scan builds for a text of `textBytes`.
std::size_t maxPointerBytes(std::size_t textBytes);

/// Names a value for "got ..." messages: `a number (3.5)`, `a string ("fast")` (long strings
/// are cut after about 30 bytes), `true`, `null`, `an object`, `an array of 3`.
std::string describeJson(const nlohmann::json& v);

/// A text from a file as an error line quotes it: in double quotes, JSON-escaped, and cut
/// after about 30 bytes with "..." so that a megabyte key or path stays a readable line.
std::string quoteText(const std::string& text);

}  // namespace fc
