#pragma once
// Engine log: information and warning lines.
//
// Every line goes to the installed sinks; by default one sink prints it to stderr as
// "[info] text" or "[warn] text". Tests install a LogCapture to read the lines back.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fc {

enum class LogLevel { Info, Warning };

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace log {
void info(std::string_view text);
void warn(std::string_view text);
/// Turns the default stderr printer on or off (the headless runner keeps it on).
void setEcho(bool on);
/// Whether the stderr printer also shows information lines (default on; the game shows them
/// only with --verbose). Warnings are printed whenever the printer is on.
void setEchoInfo(bool on);
/// Stored or user-given text as a log line quotes it: in single quotes, on one line (control
/// bytes become '?'), cut after kExcerptBytes bytes with "..." so that a damaged value of
/// megabytes reads as a few words.
inline constexpr std::size_t kExcerptBytes = 40;
std::string excerpt(std::string_view text);
}  // namespace log

/// Collects every log line written while it lives. Nests: each capture sees all lines.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  /// True if some line of this level contains `fragment`.
  bool contains(std::string_view fragment, LogLevel level) const;
  bool containsInfo(std::string_view fragment) const { return contains(fragment, LogLevel::Info); }
  bool containsWarning(std::string_view fragment) const { return contains(fragment, LogLevel::Warning); }
  int count(std::string_view fragment) const;
  void clear() { lines_.clear(); }

 private:
  friend void deliver(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
};

}  // namespace fc
