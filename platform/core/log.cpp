/*
 * Passes every log line through one function, which prints it to stderr if the echo flags allow
 * and then appends it to each registered capture. Captures register their own address for as long
 * as they live.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace fc {
namespace {
bool g_echo = true;
bool g_echoInfo = true;
std::vector<LogCapture*>& captures() {
  static std::vector<LogCapture*> list;
  return list;
}
}  // namespace

void deliver(LogLevel level, std::string_view text) {
  // Start-up work on other threads (the content check, opening the sound output) may warn too.
  static std::mutex lock;
  // Held across printing and storing, so lines from two threads reach every capture in the same
  // order.
  const std::lock_guard<std::mutex> hold(lock);
  if (g_echo && (level != LogLevel::Info || g_echoInfo)) {
    std::fprintf(stderr, "%s %.*s\n", level == LogLevel::Info ? "[info]" : "[warn]",
                 static_cast<int>(text.size()), text.data());
  }
  // Runs whatever the echo flags say, so captures also see lines that were not printed.
  for (LogCapture* c : captures()) c->lines_.push_back({level, std::string(text)});
}

namespace log {
void info(std::string_view text) { deliver(LogLevel::Info, text); }
void warn(std::string_view text) { deliver(LogLevel::Warning, text); }
void setEcho(bool on) { g_echo = on; }
void setEchoInfo(bool on) { g_echoInfo = on; }

std::string excerpt(std::string_view text) {
  std::size_t cut = text.size();
  if (cut > kExcerptBytes) {
    // With a two-byte letter at bytes 39 and 40, the cut moves back from 40 to 39.
    cut = kExcerptBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a letter
  }
  std::string out = "'";
  // The unsigned cast keeps UTF-8 bytes from 0x80 up from comparing as negative and becoming '?'.
  for (std::size_t i = 0; i < cut; ++i) out += static_cast<unsigned char>(text[i]) < 0x20 ? '?' : text[i];
  if (cut < text.size()) out += "...";
  return out + "'";
}
}  // namespace log

LogCapture::LogCapture() { captures().push_back(this); }
LogCapture::~LogCapture() {
  auto& list = captures();
  // Removes by address, so captures may end in any order.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool LogCapture::contains(std::string_view fragment, LogLevel level) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.level == level && l.text.find(fragment) != std::string::npos;
  });
}

// Counts lines of both levels; a line holding the fragment twice counts once.
int LogCapture::count(std::string_view fragment) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.text.find(fragment) != std::string::npos;
  }));
}

}  // namespace fc
