// Outside text in message lines: quoted, escaped, cut.
#include "platform/core/quoted_text.h"

#include <gtest/gtest.h>

namespace fc {
namespace {

TEST(QuotedTextTest, EscapesControlBytesAndCutsLongTextOnACharacter) {
  struct Case {
    std::string text;
    std::size_t max;
    const char* shown;
  };
  const Case cases[] = {
      {"plain", 48, "\"plain\""},
      {"say \"hi\" \\ there", 48, "\"say \\\"hi\\\" \\\\ there\""},
      {"\x1b[31mred\x1b[0m", 48, "\"\\x1b[31mred\\x1b[0m\""},
      {std::string("a\0b", 3), 48, "\"a\\x00b\""},  // a NUL neither ends the line nor is lost
      {"one\ntwo\tthree\r\x7f", 48, "\"one\\ntwo\\tthree\\r\\x7f\""},
      {"abcdef", 6, "\"abcdef\""},
      {"abcdefg", 6, "\"abcdef\u2026\""},
      {"\u00e9\u00e9\u00e9\u00e9", 2, "\"\u00e9\u00e9\u2026\""},  // two-byte characters are never split
      {std::string(900000, 'x'), 4, "\"xxxx\u2026\""},
  };
  for (const Case& c : cases) EXPECT_EQ(quotedText(c.text, c.max), c.shown) << c.text.substr(0, 20);
}

}  // namespace
}  // namespace fc
