// scripts/web_font_chars.py, which lists the characters the browser build's fonts keep: every
// character a content text or a string literal can put on screen is listed, a symbol that is only
// in a comment is not, and a file it cannot read as text stops the build instead of losing glyphs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;

class WebFontCharsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("fc_font_chars_" + std::to_string(::getpid()));
    fs::create_directories(dir / "content");
    fs::create_directories(dir / "src" / "deep");
  }
  void TearDown() override { fs::remove_all(dir); }

  void write(const fs::path& file, const std::string& text) { std::ofstream(dir / file, std::ios::binary) << text; }

  fc::test::ShellResult run() {
    const fs::path script = fs::path(FIRECREW_CONTENT_DIR).parent_path() / "scripts" / "web_font_chars.py";
    return fc::test::runShell("python3 " + script.string() + " " + (dir / "chars.txt").string() + " --content " +
                              (dir / "content").string() + " --sources " + (dir / "src").string());
  }

  std::set<std::string> listed() {
    std::ifstream in(dir / "chars.txt");
    std::set<std::string> points;
    for (std::string line; std::getline(in, line);) points.insert(line);
    return points;
  }

  fs::path dir;
};

TEST_F(WebFontCharsTest, ListsContentAndLiteralCharactersButNotComments) {
  write("content/level.json", "{\"title\": \"Ünterstadt\", \"star\": \"\\u2605\"}\n");
  write("src/deep/hud.cpp",
        "// a comment with a dash — not drawn\n"
        "/* a block comment ∞ */\n"
        "const int big = 1'000'000; const char* arrow = \"cost → \\\"π\\\"\";\n"
        "const char* more = \"\\u2026 \\xE2\\x86\\x90\"; const char* magic = \"\\xd9\\xd5\\x05\";\n"
        "const char sep = '·'; const char* raw = R\"x(λ \" still raw)x\";\n");
  write("src/deep/notes.txt", "skipped: not a source ☃");
  write("content/sound.ogg", "OggS\xff\xfe binary");

  const fc::test::ShellResult r = run();
  ASSERT_EQ(r.status, 0) << r.output;
  const std::set<std::string> points = listed();
  const std::pair<const char*, bool> cases[] = {
      {"U+0020", true},   // printable ASCII, always
      {"U+007E", true},
      {"U+00A0", true},   // Latin-1, always
      {"U+00FF", true},
      {"U+007F", false},  // control characters draw nothing
      {"U+0085", false},
      {"U+00DC", true},   // Ü from the content
      {"U+2192", true},   // → in a string literal
      {"U+2605", true},   // ★ as a JSON escape in the content
      {"U+2026", true},   // … as a \u escape in a literal
      {"U+2190", true},   // ← as UTF-8 byte escapes
      {"U+03C0", true},   // π after an escaped quote in the same literal
      {"U+00B7", true},   // · in a character literal after digit separators
      {"U+03BB", true},   // λ in a raw string
      {"U+2014", false},  // — only in a line comment
      {"U+221E", false},  // ∞ only in a block comment
      {"U+2603", false},  // ☃ in a file that is not a source
  };
  for (const auto& [point, expected] : cases) EXPECT_EQ(points.count(point) == 1, expected) << point;
}

TEST_F(WebFontCharsTest, FileThatIsNotUtf8StopsWithItsName) {
  write("chars.txt", "U+0041\n");
  write("content/broken.json", std::string("{\"t\": \"\xff\xfe\"}"));
  const fc::test::ShellResult r = run();
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("broken.json is not UTF-8 text"), std::string::npos) << r.output;
  EXPECT_EQ(listed(), std::set<std::string>{"U+0041"});  // the last good list is kept
}

}  // namespace
