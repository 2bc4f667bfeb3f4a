// libFuzzer target: any bytes as a scene file, loaded into a throwaway scene.
//
// The input is written to scenes/fuzz-input.json inside a copy of the content folder, so its
// includes can reach the real templates. A load must either succeed or fail with one error
// line that starts with the file at fault (the input, or a file it includes) followed by
// :line:col. Anything else (a crash, a hang, a sanitizer report, an error line without a
// position) stops the run with the input saved.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/scene/scene_loader.h"

namespace {

namespace fs = std::filesystem;

fs::path gContent;  // the copy of the content folder
std::string gInput;   // where each input is written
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

void removeCopy() {
  std::error_code ec;
  fs::remove_all(gContent, ec);
}

// A run that crashed or was stopped leaves its copy behind; those of processes that are gone
// are removed here.
void removeStaleCopies(const fs::path& tmp, const std::string& prefix) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(tmp, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmpEnv = std::getenv("TMPDIR");
  const fs::path tmp = tmpEnv != nullptr && tmpEnv[0] != '\0' ? tmpEnv : "/tmp";
  const std::string prefix = "firecrew_scene_fuzz_";
  removeStaleCopies(tmp, prefix);
  gContent = tmp / (prefix + std::to_string(getpid()));
  std::error_code ec;
  fs::remove_all(gContent, ec);
  fs::copy(FIRECREW_CONTENT_DIR, gContent, fs::copy_options::recursive, ec);
  if (ec) {
    std::fprintf(stderr, "scene fuzz: cannot copy %s to %s: %s\n", FIRECREW_CONTENT_DIR, gContent.c_str(),
                 ec.message().c_str());
    std::abort();
  }
  fs::create_directories(gContent / "scenes", ec);
  gInput = (gContent / "scenes" / "fuzz-input.json").string();
  std::atexit(removeCopy);
  fc::log::setEcho(false);
  gEngine = new fc::Engine();  // current for the whole run; never destroyed
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(gInput, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
      std::fprintf(stderr, "scene fuzz: cannot write %s\n", gInput.c_str());
      std::abort();
    }
  }
  std::string error;
  bool loaded = false;
  {
    fc::Scene scene("fuzz", 0);
    loaded = fc::loadSceneFile(scene, gInput, &error);
  }
  if (!loaded && !namesAPosition(error)) {
    std::fprintf(stderr, "scene fuzz: rejected without naming the position: \"%s\"\n", error.c_str());
    std::abort();
  }
  return 0;
}
