// libFuzzer target: any bytes as a scene file, loaded into a throwaway scene.
//
// The input is loaded from memory as if it were scenes/fuzz-input.json of the content folder,
// so its includes can reach the real templates. Nothing is written to disk (writing each input
// to a file cost more than loading it). A load must either succeed or fail with one error
// line that starts with the file at fault (the input, or a file it includes) followed by
// :line:col. Anything else (a crash, a hang, a sanitizer report, an error line without a
// position) stops the run with the input saved.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/scene/scene_loader.h"

namespace {

namespace fs = std::filesystem;

std::string gInput;  // the file name each input is loaded under
fc::Engine* gEngine = nullptr;

// Reads a positive decimal number at error[at...]; 0 if there is none. Stops growing at a
// billion so that a runaway number cannot overflow.
long readNumber(const std::string& error, size_t& at) {
  long n = 0;
  const size_t start = at;
  while (at < error.size() && error[at] >= '0' && error[at] <= '9') {
    if (n < 1000000000) n = n * 10 + (error[at] - '0');
    ++at;
  }
  return at > start ? n : 0;
}

// True if `error` is one line "file:line:col: ..." with line and column from 1, and file
// is the input or another file that exists (one the input includes).
bool namesAPosition(const std::string& error) {
  if (error.find('\n') != std::string::npos || error.find('\r') != std::string::npos) return false;
  for (size_t colon = error.find(':'); colon != std::string::npos; colon = error.find(':', colon + 1)) {
    size_t at = colon + 1;
    const long line = readNumber(error, at);
    if (line < 1 || at >= error.size() || error[at] != ':') continue;
    ++at;
    const long column = readNumber(error, at);
    if (column < 1 || error.compare(at, 2, ": ") != 0) continue;
    const std::string file = error.substr(0, colon);
    std::error_code ec;
    return file == gInput || fs::is_regular_file(file, ec);
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gInput = (fs::path(FIRECREW_CONTENT_DIR) / "scenes" / "fuzz-input.json").string();
  fc::log::setEcho(false);
  gEngine = new fc::Engine();  // current for the whole run; never destroyed
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  bool loaded = false;
  {
    fc::Scene scene("fuzz", 0);
    loaded = fc::loadSceneText(scene, std::string(reinterpret_cast<const char*>(data), size), gInput, &error);
  }
  if (!loaded && !namesAPosition(error)) {
    std::fprintf(stderr, "scene fuzz: rejected without naming the position: \"%s\"\n", error.c_str());
    std::abort();
  }
  return 0;
}
