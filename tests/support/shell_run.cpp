/*
 * Runs commands through the shell, collecting their output and exit status or just testing for
 * success.
 */
#include "tests/support/shell_run.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace fc::test {

ShellResult runShell(const std::string& command) {
  ShellResult r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
  // Output is drained before pclose waits, so a command with much to write cannot block on a full
  // pipe.
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

ShellResult runGame(const std::string& args) { return runShell(std::string(FIRECREW_BINARY) + " " + args); }

bool haveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace fc::test
