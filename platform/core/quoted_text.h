#pragma once
// Text from outside the game (a file's keys and values) as it goes into a message line:
// quoted, with control bytes shown escaped so they cannot steer the terminal or cut the line
// (a NUL would end it), and cut short so a huge value cannot flood the console.
#include <cstddef>
#include <string>
#include <string_view>

namespace fc {

/// `text` in double quotes: `"` and `\` escaped, \n \t \r as such, every other byte below
/// 0x20 and DEL as \xNN; past `maxChars` characters it is cut (never inside a UTF-8
/// character) and ends in an ellipsis inside the quotes, e.g. "aaaa…".
std::string quotedText(std::string_view text, std::size_t maxChars = 48);

}  // namespace fc
