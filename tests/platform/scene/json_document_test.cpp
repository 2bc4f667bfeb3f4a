/*
 * Checks that parsing JSON text yields both the value tree and the line and column where its
 * values and object keys start, and that bad text yields one error line naming the spot. The
 * helpers compute byte offsets from the text themselves, so recorded positions are compared with
 * the source rather than with the parser's own bookkeeping. One shared sample level feeds the
 * round-trip, table and truncation tests, in LF, CRLF, BOM and minified forms where line layout
 * matters. Later tests cover the nesting limits, the wording used to describe a value in messages,
 * and loading from disk, where the path takes the place of the file name.
 */
#include "platform/scene/json_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/core/log.h"

namespace fc {
namespace {

using nlohmann::json;
using Ptr = json::json_pointer;

// One of everything the position scan has to walk: nesting, empty containers, numbers of each
// form, keys that need pointer escaping or JSON escapes, and a tab-indented line.
const char* const kLevel = R"({
  "name": "level1",
  "objects": [
    {
      "id": "door",
      "components": [
        {"type": "motor", "speedIn": 3.5, "enabled": true},
        {"type": "light", "color": [1, 0.5, -2e3], "tag": null}
      ]
    },
    {"id": "empty", "components": [], "extra": {}}
  ],
  "a/b": 1,
  "m~n": {"~1": "tilde", "x\/y": "escaped slash"},
  "say \"hi\"": "quoted",
  "caf\u00e9 \ud83d\ude00": "unicode",
  "": "empty key",
	"tabbed":	[true,	false]
}
)";

// Puts a '\r' before each '\n', so the input must have bare LF endings; text already in CRLF would
// end up with two '\r' per line.
std::string withCrlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Byte offset of a position, worked out independently of the code under test.
std::size_t offsetOf(const std::string& text, TextPosition p) {
  // A byte order mark takes three bytes but no column, so 1:1 is the byte after it. On later lines
  // it no longer matters, because the search restarts after a newline.
  std::size_t offset = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  // The line must exist in the text: a failed find gives npos, and npos + 1 wraps round to offset
  // 0. Position 0:0 must not be passed either, since its column would step back one byte.
  for (int line = 1; line < p.line; ++line) offset = text.find('\n', offset) + 1;
  return offset + static_cast<std::size_t>(p.column - 1);
}

// Parses the single value that starts at `offset`, ignoring whatever follows it.
json valueAt(const std::string& text, std::size_t offset) {
  // json::parse would reject the text that follows the value, so the DOM builder is driven through
  // sax_parse with strict off, which stops after one value. The builder gets false for exceptions:
  // a wrong offset does not throw and is left to the caller's comparison. It lives in nlohmann's
  // detail namespace, which is not public API, so a library upgrade may change it.
  json v;
  nlohmann::detail::json_sax_dom_parser<json> sax(v, false);
  json::sax_parse(text.begin() + static_cast<std::ptrdiff_t>(offset), text.end(), &sax,
                  json::input_format_t::json, /*strict=*/false);
  return v;
}

// Visits a container before its children. Appending with "/" adds the key as one raw token, so a
// key such as "a/b" needs no escaping here and is not split in two.
void forEachValue(const json& v, const Ptr& at, const std::function<void(const Ptr&)>& visit) {
  visit(at);
  if (v.is_array()) {
    for (std::size_t i = 0; i < v.size(); ++i) forEachValue(v[i], at / i, visit);
  } else if (v.is_object()) {
    for (const auto& [key, child] : v.items()) forEachValue(child, at / key, visit);
  }
}

std::string str(TextPosition p) { return std::to_string(p.line) + ":" + std::to_string(p.column); }

// ASSERT macros need a function returning void, so a failed parse is recorded with EXPECT and a
// document holding just null is returned, letting the caller run on without dereferencing an empty
// result.
JsonDocument mustParse(const std::string& text) {
  std::string error;
  auto doc = JsonDocument::parse(text, "level.json", &error);
  EXPECT_TRUE(doc) << error;
  return doc ? std::move(*doc) : *JsonDocument::parse("null", "level.json", nullptr);
}

// For text that must be refused. If it parses after all, the failure is recorded here and the
// caller's comparison of the message follows as usual.
std::string parseError(const std::string& text) {
  std::string error;
  auto doc = JsonDocument::parse(text, "level.json", &error);
  EXPECT_FALSE(doc) << "parsed: " << text;
  return error;
}

// ---- positions ------------------------------------------------------------------------------

struct Variant {
  const char* name;
  std::string text;
};
// GoogleTest finds this by argument-dependent lookup; without it a failing parameter would be
// printed as the raw bytes of the struct.
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

class JsonDocumentVariants : public ::testing::TestWithParam<Variant> {};

// Every value of the document must be found, and re-parsing the text from its recorded
// position must give that very value; every member's key position must hold its key.
TEST_P(JsonDocumentVariants, EveryValueIsFoundWhereItStarts) {
  const std::string& text = GetParam().text;
  const JsonDocument doc = mustParse(text);
  int visited = 0;
  forEachValue(doc.root(), Ptr(), [&](const Ptr& ptr) {
    ++visited;
    const TextPosition at = doc.positionOf(ptr);
    // Inside the lambda a failed ASSERT leaves only this visit, so the walk goes on and later
    // values are still checked and counted.
    ASSERT_TRUE(at.known()) << ptr.to_string();
    // The overload taking a string gets the escaped spelling, "/a~1b" for the key "a/b", and must
    // agree with the one taking a pointer.
    EXPECT_EQ(str(doc.positionOf(ptr.to_string())), str(at));
    EXPECT_EQ(valueAt(text, offsetOf(text, at)), doc.root()[ptr]) << ptr.to_string();

    const TextPosition key = doc.keyPositionOf(ptr);
    // The root is ruled out first because it has no last token for back() to return. Array
    // elements have an object-free parent and must report no key position.
    if (!ptr.empty() && doc.root()[ptr.parent_pointer()].is_object()) {
      ASSERT_TRUE(key.known()) << ptr.to_string();
      // Parsing the key as a JSON string undoes its escapes, so "x\/y" in the text compares equal
      // to the pointer's raw token "x/y".
      EXPECT_EQ(valueAt(text, offsetOf(text, key)), ptr.back()) << ptr.to_string();
    } else {
      EXPECT_FALSE(key.known()) << ptr.to_string();
    }
  });
  // Guards against a walk that passes by seeing too little: the null fallback of mustParse would
  // give 1. The sum is the root, its 8 members, 18 values below "objects", 2 below "m~n" and 2
  // below "tabbed".
  EXPECT_EQ(visited, 31);
}

// The minified text comes from dump(), which writes one line with sorted keys and leaves non-ASCII
// letters as raw UTF-8. The e-acute (2 bytes) and the emoji (4 bytes) then stand before later
// values on the same line, so offsetOf lands on those values only if columns count bytes.
INSTANTIATE_TEST_SUITE_P(
    LineEndingsAndBom, JsonDocumentVariants,
    ::testing::Values(Variant{"lf", kLevel}, Variant{"crlf", withCrlf(kLevel)},
                      Variant{"bom", "\xEF\xBB\xBF" + std::string(kLevel)},
                      Variant{"minified", json::parse(kLevel).dump()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonDocumentPositions, LineAndColumnOfValuesAndKeys) {
  struct Case {
    const char* pointer;
    const char* value;
    const char* key;  // 0:0 for the root and array elements
  };
  const Case cases[] = {
      {"", "1:1", "0:0"},
      {"/name", "2:11", "2:3"},
      {"/objects/0", "4:5", "0:0"},
      {"/objects/0/components/0/speedIn", "7:38", "7:27"},
      {"/objects/0/components/1/color/2", "8:45", "0:0"},
      {"/objects/1/components", "11:35", "11:21"},
      {"/objects/1/extra", "11:48", "11:39"},
      {"/a~1b", "13:10", "13:3"},
      {"/m~0n/~01", "14:17", "14:11"},
      {"/m~0n/x~1y", "14:34", "14:26"},
      {"/say \"hi\"", "15:17", "15:3"},
      {"/caf\xC3\xA9 \xF0\x9F\x98\x80", "16:29", "16:3"},
      {"/", "17:7", "17:3"},
      {"/tabbed", "18:12", "18:2"},  // a tab is one column
      {"/tabbed/1", "18:19", "0:0"},
  };
  const JsonDocument lf = mustParse(kLevel);
  // The added '\r' sits at the end of a line, after its last token, so the same table must hold
  // for both texts.
  const JsonDocument crlf = mustParse(withCrlf(kLevel));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer);
    EXPECT_EQ(str(lf.positionOf(c.pointer)), c.value);
    EXPECT_EQ(str(lf.keyPositionOf(c.pointer)), c.key);
    EXPECT_EQ(str(crlf.positionOf(c.pointer)), c.value);
    EXPECT_EQ(str(crlf.keyPositionOf(c.pointer)), c.key);
  }
  EXPECT_EQ(lf.where(Ptr("/objects/0/components/0/speedIn")), "level.json:7:38");
  // Appended with the operator, "x/y" is a raw token and stays one key; in pointer text it would
  // have to be "x~1y".
  EXPECT_EQ(lf.where(Ptr("/m~0n") / "x/y"), "level.json:14:34");
}

TEST(JsonDocumentPositions, UnknownPointersHaveNoPosition) {
  const JsonDocument doc = mustParse(kLevel);
  // Covers a missing key, an index past the end, steps into a string, a missing leading slash, an
  // index with a leading zero, an empty index and a "~" not followed by 0 or 1. The malformed ones
  // must give an unknown position instead of the exception nlohmann's own pointer parser throws.
  for (const char* pointer : {"/nope", "/objects/2", "/objects/0/id/0", "/name/x", "name",
                              "/objects/00", "/tabbed/", "/m~n"}) {
    EXPECT_EQ(str(doc.positionOf(pointer)), "0:0") << pointer;
    EXPECT_EQ(str(doc.keyPositionOf(pointer)), "0:0") << pointer;
    EXPECT_EQ(doc.where(pointer), "level.json") << pointer;
  }
}

// Last-one-wins would let a stray "objects": [] at the end of a scene empty it.
TEST(JsonDocumentPositions, RepeatedKeyIsRejectedAtItsSecondOccurrence) {
  const std::string tail = "; each key may appear once in an object";
  // The reported column is the opening quote of the second key: `{"objects": [1], "name": "x", `
  // fills 30 columns, so it stands at 31.
  EXPECT_EQ(parseError(R"({"objects": [1], "name": "x", "objects": []})"),
            "level.json:1:31: duplicate key \"objects\" (first at line 1, column 2)" + tail);
  // The repeated key is named, not the values nested under both copies of it.
  EXPECT_EQ(parseError("{\"a\": {\"x\": 1, \"k\": {\"deep\": 0}},\n \"b\": 2,\n \"a\": {\"k\": {\"deep\": 1}}}"),
            "level.json:3:2: duplicate key \"a\" (first at line 1, column 2)" + tail);
  EXPECT_EQ(parseError(R"({"o": [{"k": 1}, {"k": 2, "k": 3}]})"),
            "level.json:1:27: duplicate key \"k\" (first at line 1, column 19)" + tail);
  // Spelled differently, the same key.
  EXPECT_EQ(parseError(R"({"a/b": 1, "a\/b": 2})"),
            "level.json:1:12: duplicate key \"a/b\" (first at line 1, column 2)" + tail);
  // Keys in the message are cut to 30 letters plus "...", so a 200-letter key cannot swamp the
  // line. The pattern leaves the column open.
  const std::string longKey(200, 'k');
  EXPECT_THAT(parseError("{\"" + longKey + "\": 1, \"" + longKey + "\": 2}"),
              ::testing::MatchesRegex(R"(level.json:1:[0-9]+: duplicate key "k{30}\.\.\." .*)"));
  // One key in two objects, or two array elements alike, is no repeat.
  mustParse(R"({"o": {"k": 1}, "p": {"k": 1}, "l": [{"k": 1}, {"k": 1}]})");
}

TEST(JsonDocumentPositions, ScalarRoot) {
  // Leading blank space belongs to no value: two newlines and three spaces put the root at 3:4.
  const JsonDocument doc = mustParse("\n\n   \"just text\"  \n");
  EXPECT_EQ(doc.root(), "just text");
  EXPECT_EQ(doc.where(""), "level.json:3:4");
}

// ---- syntax errors --------------------------------------------------------------------------

struct SyntaxCase {
  const char* name;
  // Held as a std::string because one case has a NUL byte in the middle, where a plain C string
  // would end.
  std::string text;
  const char* error;
};
void PrintTo(const SyntaxCase& c, std::ostream* os) { *os << c.name; }

class JsonDocumentSyntaxErrors : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(JsonDocumentSyntaxErrors, ReportsOneLineAtTheOffendingToken) {
  EXPECT_EQ(parseError(GetParam().text), GetParam().error);
}

// The position is where the offending token starts, not where scanning stopped. An unclosed string
// is reported at its opening quote and quoted only up to the line end. Running out of text points
// one column past the last byte: the 9 bytes of "CutShort" give column 10. Errors inside a string
// point into it, so "BadEscape" names column 5, the letter after the backslash.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonDocumentSyntaxErrors,
    ::testing::Values(
        SyntaxCase{"MissingCommaInObject", "{\n  \"a\": 1\n  \"b\": 2\n}",
                   "level.json:3:3: invalid JSON: expected '}' or ',', got \"b\""},
        SyntaxCase{"MissingCommaInArray", "[1,\n\t2 3]",
                   "level.json:2:4: invalid JSON: expected ']' or ',', got '3'"},
        SyntaxCase{"MissingCommaCrlf", "{\r\n\"a\": 1\r\n\"b\": 2}",
                   "level.json:3:1: invalid JSON: expected '}' or ',', got \"b\""},
        SyntaxCase{"BareWordAfterValue", "{\"a\": 1 x}",
                   "level.json:1:9: invalid JSON: expected '}' or ',', got 'x'"},
        SyntaxCase{"UnclosedStringAtLineEnd", "{\n  \"name\": \"door,\n  \"id\": 2\n}",
                   "level.json:2:11: invalid JSON: unclosed string \"door,"},
        SyntaxCase{"UnclosedStringAtEnd", "[\"abc",
                   "level.json:1:2: invalid JSON: unclosed string \"abc"},
        SyntaxCase{"TrailingGarbage", "{\"a\": 1}\n\n  x",
                   "level.json:3:3: invalid JSON: expected end of input, got 'x'"},
        SyntaxCase{"SecondDocument", "{} {}",
                   "level.json:1:4: invalid JSON: expected end of input, got '{'"},
        SyntaxCase{"NulAfterValue", std::string("[1]\0x", 5),
                   "level.json:1:4: invalid JSON: expected end of input, got a NUL byte"},
        SyntaxCase{"Empty", "", "level.json:1:1: invalid JSON: expected a value, got end of input"},
        SyntaxCase{"OnlyWhitespace", " \n  ",
                   "level.json:2:3: invalid JSON: expected a value, got end of input"},
        SyntaxCase{"CutShort", "{\"a\": [1,",
                   "level.json:1:10: invalid JSON: expected a value, got end of input"},
        SyntaxCase{"TrailingCommaInObject", "{\"a\": 1,}",
                   "level.json:1:9: invalid JSON: expected a quoted key, got '}'"},
        SyntaxCase{"TrailingCommaInArray", "[1,]",
                   "level.json:1:4: invalid JSON: expected a value, got ']'"},
        SyntaxCase{"UnquotedKey", "{speed: 1}",
                   "level.json:1:2: invalid JSON: expected a quoted key, got 'speed'"},
        SyntaxCase{"MissingColon", "{\"a\" 1}",
                   "level.json:1:6: invalid JSON: expected ':', got '1'"},
        SyntaxCase{"BrokenLiteral", "{\"on\": tru}",
                   "level.json:1:8: invalid JSON: expected a value, got 'tru'"},
        SyntaxCase{"Comment", "{\"a\": 1 // speed\n}",
                   "level.json:1:9: invalid JSON: expected '}' or ',', got '//'"},
        SyntaxCase{"BrokenNumber", "[1.]",
                   "level.json:1:2: invalid JSON: invalid number '1.': expected digit after '.'"},
        SyntaxCase{"NumberOutOfRange", "{\"x\": 1e999}",
                   "level.json:1:7: invalid JSON: number out of range: '1e999'"},
        SyntaxCase{"BadEscape", "[\"a\\qb\"]",
                   "level.json:1:5: invalid JSON: invalid string: forbidden character after "
                   "backslash"},
        SyntaxCase{"BadUtf8", "[\"\xFF\"]",
                   "level.json:1:3: invalid JSON: invalid string: ill-formed UTF-8 byte"},
        SyntaxCase{"AfterBom", "\xEF\xBB\xBF{,}",
                   "level.json:1:2: invalid JSON: expected a quoted key, got ','"}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the damage, the result is one well-formed line inside the text, never a crash.
TEST(JsonDocumentSyntax, EveryTruncationGivesOneLineInsideTheText) {
  const std::string text = kLevel;
  // The text ends in the closing brace and a newline. Prefixes that include the brace are valid
  // JSON and would not fail, so the loop stops before them; the ones tried all leave the root
  // unclosed or empty.
  for (std::size_t n = 0; n + 2 < text.size(); ++n) {
    const std::string cut = text.substr(0, n);
    std::string error;
    ASSERT_FALSE(JsonDocument::parse(cut, "t.json", &error)) << n;
    int line = 0, column = 0;
    ASSERT_EQ(std::sscanf(error.c_str(), "t.json:%d:%d: invalid JSON: ", &line, &column), 2)
        << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // Equality is allowed because an error at end of input points just past the last byte.
    EXPECT_LE(offsetOf(cut, {line, column}), cut.size()) << error;
  }
}

TEST(JsonDocumentSyntax, WithoutAnErrorStringTheLineIsLogged) {
  // Must exist before the parse so that it catches the line logged when the error pointer is null.
  LogCapture log;
  EXPECT_FALSE(JsonDocument::parse("[1 2]", "level.json", nullptr));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "level.json:1:4: invalid JSON: expected ']' or ',', got '2'");
}

TEST(JsonDocumentSyntax, NestingIsLimited) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(JsonDocument::parse(nested(JsonDocument::kMaxDepth), "d.json", nullptr));
  // The first bracket too many is the 257th, and the leading space moves it to column 258.
  EXPECT_EQ(parseError(" " + nested(JsonDocument::kMaxDepth + 1)),
            "level.json:1:258: invalid JSON: nested deeper than 256 levels");
  // A depth this far over the limit must be refused as the brackets are read; recursion that
  // followed it to the end could exhaust the stack.
  EXPECT_THAT(parseError(nested(200000)), ::testing::HasSubstr("nested deeper"));

  // Long keys nested deep above a big array would make the pointer table balloon.
  const std::string key = "\"" + std::string(1000, 'k') + "\": ";
  std::string wide;
  // 200 levels stay under the depth limit, so the other limit has to catch this. The text is about
  // 200 KB, but each of the 401 array elements has a pointer of some 200,200 bytes, about 80 MB if
  // all were spelled out.
  for (int i = 0; i < 200; ++i) wide += "{" + key;
  wide += "[0";
  for (int i = 0; i < 400; ++i) wide += ",0";
  wide += "]" + std::string(200, '}');
  EXPECT_THAT(parseError(wide), ::testing::HasSubstr("too deeply nested to index"));
}

// ---- describeJson ---------------------------------------------------------------------------

TEST(DescribeJson, NamesEachKindOfValue) {
  // The largest 64-bit unsigned number must not come out negative, and quotes inside a string are
  // escaped. Strings are cut at 30 bytes: in the e-acute case 21 bytes precede the letters, four
  // of them reach 29, and the fifth would straddle the limit, so the cut falls back to 29.
  const std::pair<json, std::string> cases[] = {
      {3.5, "a number (3.5)"},
      {-7, "a number (-7)"},
      {18446744073709551615ull, "a number (18446744073709551615)"},
      {"fast", "a string (\"fast\")"},
      {"say \"hi\"", "a string (\"say \\\"hi\\\"\")"},
      {std::string(40, 'x'), "a string (\"" + std::string(30, 'x') + "...\")"},
      // The cut never splits a UTF-8 letter (each e-acute is two bytes).
      {"x" + std::string(20, ' ') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       "a string (\"x" + std::string(20, ' ') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9...\")"},
      {true, "true"},
      {false, "false"},
      {nullptr, "null"},
      {json::object(), "an object"},
      {json::parse(R"({"a": 1})"), "an object"},
      {json::array({1, 2, 3}), "an array of 3"},
      {json::array(), "an empty array"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(describeJson(value), expected);
}

// ---- load -----------------------------------------------------------------------------------

class JsonDocumentLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // The seed and test name in the path keep the tests of this fixture from sharing a directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("json_document_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    // Binary mode keeps Windows from turning "\n" into "\r\n", which would change the bytes under
    // test. The temporary stream is destroyed at the end of the statement, so the file is flushed
    // and closed before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(JsonDocumentLoad, ReadsTheFileAndNamesItInPositions) {
  const std::string path = write("level.json", withCrlf(kLevel));
  std::string error;
  auto doc = JsonDocument::load(path, &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->fileName(), path);
  EXPECT_EQ(doc->root()["name"], "level1");
  EXPECT_EQ(doc->where("/objects/0/components/1/color/2"), path + ":8:45");
}

TEST_F(JsonDocumentLoad, MissingOrUnreadableFile) {
  // The second path is an existing directory. On POSIX systems opening one for reading can succeed
  // and only the read fails, so both stages must end in the same message.
  for (const std::string& path : {(dir_ / "absent.json").string(), dir_.string()}) {
    std::string error;
    EXPECT_FALSE(JsonDocument::load(path, &error));
    EXPECT_EQ(error, path + ": cannot read file");
  }
}

TEST_F(JsonDocumentLoad, FileOverTheSizeLimitIsRefusedWithoutReadingIt) {
  const std::string path = write("huge.json", "");
  // One byte over 1 GiB (1,073,741,824 bytes) is the smallest size that must be refused.
  std::filesystem::resize_file(path, (std::uintmax_t{1} << 30) + 1);  // sparse: nothing is written
  std::string error;
  EXPECT_FALSE(JsonDocument::load(path, &error));
  EXPECT_EQ(error, path + ": file too large (over 1 GiB)");
}

TEST_F(JsonDocumentLoad, SyntaxErrorsNameThePath) {
  const std::string path = write("broken.json", "{\n  \"a\": 1\n  \"b\": 2\n}");
  std::string error;
  EXPECT_FALSE(JsonDocument::load(path, &error));
  // The same text and position as the "MissingCommaInObject" case, with the full path as the
  // prefix.
  EXPECT_EQ(error, path + ":3:3: invalid JSON: expected '}' or ',', got \"b\"");
}

}  // namespace
}  // namespace fc
