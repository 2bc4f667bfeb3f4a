#pragma once
// Running commands and the firecrew executable from tests, as a user would from a shell:
// the exit status and everything the command wrote to stdout and stderr.
#include <string>

namespace fc::test {

struct ShellResult {
  int status = -1;  ///< exit status; -1 if the command could not start or was killed
  std::string output;
};

/// Runs `command` with sh, stderr joined to stdout.
ShellResult runShell(const std::string& command);

/// Runs the built game executable with `args` (a shell-quoted argument string).
ShellResult runGame(const std::string& args);

/// True if `name` is on the PATH.
bool haveTool(const char* name);

}  // namespace fc::test
