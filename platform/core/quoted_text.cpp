/*
 * Builds the quoted string in one pass over the bytes, counting characters by their first UTF-8
 * byte.
 */
#include "platform/core/quoted_text.h"

#include <cstdio>

namespace fc {

std::string quotedText(std::string_view text, std::size_t maxChars) {
  std::string out = "\"";
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, since a negative char from a UTF-8 sequence would pass the below-0x20 test and be
    // escaped.
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool continuation = (byte & 0xC0) == 0x80;  // inside a UTF-8 character
    // Compares before counting: with maxChars 3, "abc" stays whole and "abcd" is cut at the d.
    if (!continuation && chars++ == maxChars) {
      out += "\u2026";
      break;
    }
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      // Each escape needs five bytes, counting the terminating NUL.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out + "\"";
}

}  // namespace fc
