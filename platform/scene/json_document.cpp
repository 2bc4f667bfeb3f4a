#include "platform/scene/json_document.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/core/log.h"

namespace fc {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxTextBytes = std::size_t{1} << 30;
constexpr std::size_t kShownBytes = 30;  // how much of a string or token an error line quotes

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isStructural(char c) {
  return c == '{' || c == '}' || c == '[' || c == ']' || c == ':' || c == ',';
}
// Ends a bare word (number or literal). NUL counts because nlohmann reads it as end of input.
bool endsWord(char c) { return isSpace(c) || isStructural(c) || c == '"' || c == '\0'; }

std::size_t bomLength(const std::string& text) {
  return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
}

bool isLineBreak(const std::string& text, std::size_t i) {
  // A CR followed by LF is left to the LF so that CRLF counts once.
  return text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'));
}

TextPosition positionAtOffset(const std::string& text, std::size_t offset) {
  std::size_t lineStart = bomLength(text);
  int line = 1;
  offset = std::min(offset, text.size());
  for (std::size_t i = lineStart; i < offset; ++i) {
    if (isLineBreak(text, i)) {
      ++line;
      lineStart = i + 1;
    }
  }
  return {line, static_cast<int>(offset >= lineStart ? offset - lineStart + 1 : 1)};
}

std::string formatWhere(const std::string& fileName, TextPosition p) {
  return fileName + ':' + std::to_string(p.line) + ':' + std::to_string(p.column);
}

std::string tooLarge(const std::string& fileName) { return fileName + ": file too large (over 1 GiB)"; }

void report(std::string* error, std::string line) {
  if (error) {
    *error = std::move(line);
  } else {
    log::warn(line);
  }
}

// ---- syntax errors --------------------------------------------------------------------------

struct Token {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Finds the last token starting at or before `offset` by lexing from the top. nlohmann only
// reports where it stopped reading, which for most tokens is their end; users want the start.
Token tokenAt(const std::string& text, std::size_t offset) {
  Token found{offset, offset};
  std::size_t p = bomLength(text);
  while (p < text.size()) {
    if (isSpace(text[p])) {
      ++p;
      continue;
    }
    if (p > offset) break;
    Token t{p, p + 1};
    if (text[p] == '"') {
      while (t.end < text.size() && text[t.end] != '"') t.end += text[t.end] == '\\' ? 2 : 1;
      t.end = std::min(t.end + 1, text.size());
    } else if (!isStructural(text[p]) && text[p] != '\0') {
      while (t.end < text.size() && !endsWord(text[t.end])) ++t.end;
    }
    found = t;
    p = t.end;
  }
  return found;
}

// The token as an error line shows it: strings in their own quotes, anything else in single
// quotes, cut short and kept on one line.
std::string showToken(const std::string& text, Token t) {
  if (t.begin >= text.size()) return "end of input";
  if (text[t.begin] == '\0') return "a NUL byte";
  const bool isString = text[t.begin] == '"';
  std::string shown;
  bool cut = false;
  for (std::size_t i = t.begin; i < t.end; ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r' || shown.size() >= kShownBytes) {  // unclosed strings run on
      cut = true;
      break;
    }
    shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  }
  if (cut && shown.size() >= kShownBytes) shown += "...";
  return isString ? shown : "'" + shown + "'";
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Turns nlohmann's "; expected X" into what the user may write there.
std::string expectedText(std::string_view expected, std::string_view context) {
  if (expected == "'}'" && context == "object") return "'}' or ','";
  if (expected == "']'" && context == "array") return "']' or ','";
  if (expected == "string literal") return "a quoted key";
  if (expected == "'[', '{', or a literal" || expected.empty()) return "a value";
  return std::string(expected);
}

// nlohmann's message looks like "[json.exception.parse_error.101] parse error at line 3,
// column 5: syntax error while parsing object - unexpected string literal; expected '}'" or,
// for a lexer failure, "... - invalid literal; last read: '1 x'; expected '}'".
std::string syntaxErrorLine(const std::string& text, const std::string& fileName,
                            std::size_t bytesRead, std::string_view what) {
  if (auto bracket = what.find("] "); bracket != std::string_view::npos) {
    what.remove_prefix(bracket + 2);
  }
  if (startsWith(what, "parse error")) {
    if (auto colon = what.find(": "); colon != std::string_view::npos) {
      what.remove_prefix(colon + 2);
    }
  }
  // nlohmann counts the byte that stopped it; the byte itself is one before.
  const std::size_t stop = std::min(bytesRead > 0 ? bytesRead - 1 : 0, text.size());
  const Token token = tokenAt(text, text.empty() ? 0 : std::min(stop, text.size() - 1));
  auto line = [&](std::size_t offset, std::string_view message) {
    return formatWhere(fileName, positionAtOffset(text, offset)) + ": invalid JSON: " +
           std::string(message);
  };

  if (startsWith(what, "number overflow")) {
    return line(token.begin, "number out of range: " + showToken(text, token));
  }
  constexpr std::string_view kSyntax = "syntax error while parsing ";
  const auto dash = what.find(" - ");
  if (!startsWith(what, kSyntax) || dash == std::string_view::npos) {
    return line(stop, what);
  }
  const std::string_view context = what.substr(kSyntax.size(), dash - kSyntax.size());
  std::string_view body = what.substr(dash + 3);

  std::string_view expected;
  for (std::string_view name : {"'[', '{', or a literal", "'}'", "']'", "':'", "string literal",
                                "end of input"}) {
    const std::string suffix = "; expected " + std::string(name);
    if (body.size() >= suffix.size() && body.substr(body.size() - suffix.size()) == suffix) {
      expected = name;
      body.remove_suffix(suffix.size());
      break;
    }
  }
  const std::string wanted = "expected " + expectedText(expected, context) + ", got ";

  if (body == "unexpected end of input") {
    const bool nul = stop < text.size() && text[stop] == '\0';
    return line(stop, wanted + (nul ? "a NUL byte" : "end of input"));
  }
  if (startsWith(body, "unexpected ")) return line(token.begin, wanted + showToken(text, token));

  // A bad literal or number is noticed at the byte after its last good one, which may
  // already be the next token ("tru}").
  const Token word =
      stop > 0 && stop < text.size() && (isStructural(text[stop]) || text[stop] == '"')
          ? tokenAt(text, stop - 1)
          : token;
  const std::string_view lexer = body.substr(0, body.find("; last read: '"));
  if (lexer == "invalid literal") return line(word.begin, wanted + showToken(text, word));
  if (lexer == "invalid string: missing closing quote" ||
      startsWith(lexer, "invalid string: control character U+000A")) {
    return line(token.begin, "unclosed string " + showToken(text, token));
  }
  if (startsWith(lexer, "invalid number; ")) {
    return line(word.begin,
                "invalid number " + showToken(text, word) + ": " + std::string(lexer.substr(16)));
  }
  // Remaining lexer failures (bad escape, control character, broken UTF-8) sit at one byte.
  return line(stop, lexer);
}

}  // namespace

// Every value stores its full pointer, so long keys nested deep under a large array could cost
// far more than the text itself; such a file is treated as damaged.
std::size_t maxPointerBytes(std::size_t textBytes) {
  return std::min<std::size_t>(64 * textBytes + (16u << 20), UINT32_MAX);
}

namespace {

// Builds the document from SAX events like nlohmann's own DOM builder (a repeated key
// overwrites), but keeps the byte position and message of a failure.
class DomBuilder {
 public:
  explicit DomBuilder(json& root) : root_(root) {}

  bool null() { return add(nullptr); }
  bool boolean(bool v) { return add(v); }
  bool number_integer(json::number_integer_t v) { return add(v); }
  bool number_unsigned(json::number_unsigned_t v) { return add(v); }
  bool number_float(json::number_float_t v, const json::string_t&) { return add(v); }
  bool string(json::string_t& v) { return add(std::move(v)); }
  bool binary(json::binary_t& v) { return add(json::binary(std::move(v))); }
  bool start_object(std::size_t) { return open(json::value_t::object); }
  bool start_array(std::size_t) { return open(json::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(json::string_t& k) {
    // The member's pointer: its object's, '/', the key with '~' and '/' escaped to two bytes.
    keyPath_ = paths_.back().length + 1 + k.size() +
               static_cast<std::size_t>(std::count_if(k.begin(), k.end(), [](char c) { return c == '~' || c == '/'; }));
    // A repeat is only noted here; the position scan finds it again to say where both are.
    auto [it, added] = stack_.back()->get_ref<json::object_t&>().emplace(std::move(k), nullptr);
    repeatedKey = repeatedKey || !added;
    member_ = &it->second;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const json::exception& ex) {
    failed = true;
    bytesRead = position;
    message = ex.what();
    return false;
  }

  bool failed = false;
  bool repeatedKey = false;
  std::size_t deepest = 0;       // most containers open at once
  std::size_t pointerBytes = 0;  // what the position scan's pointer table will hold
  std::size_t bytesRead = 0;
  std::string message;

 private:
  struct Path {
    std::size_t length;     // of the container's own pointer
    std::size_t count = 0;  // array elements so far
  };

  // The pointer length of the value being placed, summed as the position scan will store it.
  std::size_t notePath() {
    std::size_t length = 0;
    if (!stack_.empty()) {
      if (stack_.back()->is_array()) {
        length = paths_.back().length + 1 + std::to_string(paths_.back().count++).size();
      } else {
        length = keyPath_;
      }
    }
    pointerBytes += length;
    return length;
  }

  template <typename V>
  json* place(V&& v) {
    valuePath_ = notePath();
    if (stack_.empty()) {
      root_ = json(std::forward<V>(v));
      return &root_;
    }
    if (stack_.back()->is_array()) {
      stack_.back()->emplace_back(std::forward<V>(v));
      return &stack_.back()->back();
    }
    *member_ = json(std::forward<V>(v));
    return member_;
  }
  template <typename V>
  bool add(V&& v) {
    place(std::forward<V>(v));
    return true;
  }
  bool open(json::value_t type) {
    stack_.push_back(place(type));
    paths_.push_back({valuePath_});
    deepest = std::max(deepest, stack_.size());
    return true;
  }
  bool close() {
    stack_.pop_back();
    paths_.pop_back();
    return true;
  }

  json& root_;
  std::vector<json*> stack_;
  std::vector<Path> paths_;  // beside stack_
  json* member_ = nullptr;
  std::size_t keyPath_ = 0;
  std::size_t valuePath_ = 0;
};

// ---- pointer segments -----------------------------------------------------------------------

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

std::uint32_t hex4(const std::string& text, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = at; i < at + 4 && i < text.size(); ++i) v = v * 16 + hexDigit(text[i]);
  return v;
}

void appendEscaped(std::string& out, char c) {
  if (c == '~') {
    out += "~0";
  } else if (c == '/') {
    out += "~1";
  } else {
    out += c;
  }
}

void appendCodePoint(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    appendEscaped(out, static_cast<char>(cp));
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Appends the key string starting at the quote at `pos`, decoded and escaped as a JSON
// pointer segment; returns the offset after the closing quote. The text is already validated.
std::size_t appendKeySegment(const std::string& text, std::size_t pos, std::string& out) {
  ++pos;
  while (pos < text.size() && text[pos] != '"') {
    const char c = text[pos];
    if (c != '\\') {
      appendEscaped(out, c);
      ++pos;
      continue;
    }
    const char e = pos + 1 < text.size() ? text[pos + 1] : '\\';
    pos += 2;
    switch (e) {
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        std::uint32_t cp = hex4(text, pos);
        pos += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF) {  // nlohmann guarantees the low half follows
          cp = 0x10000 + ((cp - 0xD800) << 10) + (hex4(text, pos + 2) - 0xDC00);
          pos += 6;
        }
        appendCodePoint(out, cp);
        break;
      }
      default: appendEscaped(out, e); break;  // " \ /
    }
  }
  return pos + 1;
}

}  // namespace

// ---- JsonDocument ---------------------------------------------------------------------------

std::optional<JsonDocument> JsonDocument::parse(std::string text, std::string fileName,
                                                std::string* error) {
  if (text.size() > kMaxTextBytes) {
    report(error, tooLarge(fileName));
    return std::nullopt;
  }
  try {
    JsonDocument doc;
    doc.fileName_ = fileName;
    DomBuilder builder(doc.root_);
    json::sax_parse(text, &builder, json::input_format_t::json, /*strict=*/true,
                    /*ignore_comments=*/false);
    if (builder.failed) {
      report(error, syntaxErrorLine(text, doc.fileName_, builder.bytesRead, builder.message));
      return std::nullopt;
    }
    // Most documents are only asked where something is when they hold an error, so the
    // position scan waits for the first question: unless the text may be one the scan rejects
    // (a repeated key, deep nesting, a NUL byte, a huge pointer table), then it runs now and
    // says why.
    const bool scanNow = builder.repeatedKey || builder.deepest >= static_cast<std::size_t>(kMaxDepth) ||
                         text.find('\0') != std::string::npos ||
                         builder.pointerBytes > maxPointerBytes(text.size()) / 2;
    if (!scanNow) {
      doc.text_ = std::move(text);
      return doc;
    }
    if (!doc.recordPositions(text, error) || !doc.sortPositions(error)) return std::nullopt;
    return doc;
  } catch (const std::exception& ex) {  // only allocation failures get here
    report(error, fileName + ": cannot parse: " + ex.what());
    return std::nullopt;
  }
}

std::optional<JsonDocument> JsonDocument::load(const std::string& path, std::string* error) {
  std::error_code ec;
  std::ifstream in;
  if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    report(error, path + ": cannot read file");
    return std::nullopt;
  }
  // Checked before reading: a file far too large would otherwise be held in memory whole.
  if (const auto size = std::filesystem::file_size(path, ec); !ec && size > kMaxTextBytes) {
    report(error, tooLarge(path));
    return std::nullopt;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    report(error, path + ": cannot read file");
    return std::nullopt;
  }
  return parse(std::move(text), path, error);
}

bool JsonDocument::recordPositions(const std::string& text, std::string* error) const {
  struct Frame {
    bool array;
    std::uint32_t index;
    std::size_t pathLength;  // length of the container's own pointer
  };
  std::vector<Frame> stack;
  std::string path;
  const std::size_t size = text.size();
  std::size_t pos = bomLength(text);
  std::size_t lineStart = pos;
  int line = 1;
  TextPosition key;
  const std::size_t pointerLimit = maxPointerBytes(size);

  auto here = [&] { return TextPosition{line, static_cast<int>(pos - lineStart + 1)}; };
  auto skipSpace = [&] {
    for (; pos < size && isSpace(text[pos]); ++pos) {
      if (isLineBreak(text, pos)) {
        ++line;
        lineStart = pos + 1;
      }
    }
  };
  auto readKey = [&] {
    skipSpace();
    key = here();
    path += '/';
    pos = appendKeySegment(text, pos, path);
    skipSpace();
    ++pos;  // ':'
  };
  auto fail = [&](std::string_view message) {
    report(error, formatWhere(fileName_, here()) + ": invalid JSON: " + std::string(message));
    return false;
  };

  for (;;) {
    skipSpace();
    if (pointers_.size() + path.size() > pointerLimit) {
      return fail("too deeply nested to index its positions");
    }
    entries_.push_back({static_cast<std::uint32_t>(pointers_.size()),
                        static_cast<std::uint32_t>(path.size()),
                        static_cast<std::uint32_t>(entries_.size()), here(), key});
    pointers_ += path;
    key = {};
    const char c = pos < size ? text[pos] : '\0';
    bool descended = false;
    if (c == '{' || c == '[') {
      if (stack.size() >= static_cast<std::size_t>(kMaxDepth)) {
        return fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
      }
      stack.push_back({c == '[', 0, path.size()});
      ++pos;
      skipSpace();
      if (pos < size && text[pos] != (c == '[' ? ']' : '}')) {
        descended = true;
        if (c == '[') {
          path += "/0";
        } else {
          readKey();
        }
      }
      // An empty container is closed by the loop below.
    } else if (c == '"') {
      for (++pos; pos < size && text[pos] != '"';) pos += text[pos] == '\\' ? 2 : 1;
      ++pos;
    } else {
      while (pos < size && !endsWord(text[pos])) ++pos;
    }
    if (descended) continue;

    // Close finished containers until one continues with a ',' or the root is done.
    for (;;) {
      skipSpace();
      if (stack.empty()) {
        if (pos < size) return fail("expected end of input, got a NUL byte");
        return true;
      }
      Frame& top = stack.back();
      const char d = pos < size ? text[pos++] : '\0';
      path.resize(top.pathLength);
      if (d == ',') {
        if (top.array) {
          path += '/';
          path += std::to_string(++top.index);
        } else {
          readKey();
        }
        break;
      }
      stack.pop_back();
    }
  }
}

void JsonDocument::sortEntries() const {
  if (sorted_) return;
  std::sort(entries_.begin(), entries_.end(), [&](const Entry& a, const Entry& b) {
    const auto pa = pointerOf(a), pb = pointerOf(b);
    return pa != pb ? pa < pb : a.order < b.order;
  });
  sorted_ = true;
}

bool JsonDocument::sortPositions(std::string* error) {
  sortEntries();
  // A repeated key leaves neighbouring entries with one pointer (and so do the values nested
  // under it). The first repeat in document order is the key the author wrote twice.
  const Entry* repeat = nullptr;
  const Entry* original = nullptr;
  for (std::size_t i = 0; i + 1 < entries_.size(); ++i) {
    if (pointerOf(entries_[i]) != pointerOf(entries_[i + 1])) continue;
    if (!repeat || entries_[i + 1].order < repeat->order) {
      original = &entries_[i];
      repeat = &entries_[i + 1];
    }
  }
  if (!repeat) return true;
  const std::string_view pointer = pointerOf(*repeat);
  std::string key;
  for (std::size_t i = pointer.rfind('/') + 1; i < pointer.size(); ++i) {
    if (pointer[i] == '~' && i + 1 < pointer.size()) {
      key += pointer[++i] == '1' ? '/' : '~';
    } else {
      key += pointer[i];
    }
  }
  report(error, formatWhere(fileName_, repeat->key) + ": duplicate key " + quoteText(key) + " (first at line " +
                    std::to_string(original->key.line) + ", column " + std::to_string(original->key.column) +
                    "); each key may appear once in an object");
  return false;
}

const JsonDocument::Entry* JsonDocument::find(std::string_view pointer) const {
  if (!text_.empty()) {
    // parse() made sure the scan accepts this text.
    std::string ignored;
    recordPositions(text_, &ignored);
    text_ = {};
  }
  sortEntries();
  auto it = std::lower_bound(entries_.begin(), entries_.end(), pointer,
                             [&](const Entry& e, std::string_view p) { return pointerOf(e) < p; });
  return it != entries_.end() && pointerOf(*it) == pointer ? &*it : nullptr;
}

TextPosition JsonDocument::positionOf(std::string_view pointer) const {
  const Entry* e = find(pointer);
  return e ? e->value : TextPosition{};
}

TextPosition JsonDocument::positionOf(const json::json_pointer& ptr) const {
  return positionOf(ptr.to_string());
}

TextPosition JsonDocument::keyPositionOf(std::string_view pointer) const {
  const Entry* e = find(pointer);
  return e ? e->key : TextPosition{};
}

TextPosition JsonDocument::keyPositionOf(const json::json_pointer& ptr) const {
  return keyPositionOf(ptr.to_string());
}

std::string JsonDocument::where(std::string_view pointer) const {
  const TextPosition p = positionOf(pointer);
  return p.known() ? formatWhere(fileName_, p) : fileName_;
}

std::string JsonDocument::where(const json::json_pointer& ptr) const {
  return where(ptr.to_string());
}

// ---- describeJson ---------------------------------------------------------------------------

std::string describeJson(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return v.get<bool>() ? "true" : "false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "a number (" + v.dump() + ")";
    case json::value_t::object: return "an object";
    case json::value_t::array:
      return v.empty() ? "an empty array" : "an array of " + std::to_string(v.size());
    case json::value_t::string: return "a string (" + quoteText(v.get_ref<const std::string&>()) + ")";
    case json::value_t::binary: return "binary data";
    case json::value_t::discarded: break;
  }
  return "nothing";
}

std::string quoteText(const std::string& s) {
  if (s.size() <= kShownBytes) return json(s).dump(-1, ' ', false, json::error_handler_t::replace);
  std::size_t cut = kShownBytes;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  std::string shown = json(s.substr(0, cut)).dump(-1, ' ', false, json::error_handler_t::replace);
  shown.insert(shown.size() - 1, "...");
  return shown;
}

}  // namespace fc
