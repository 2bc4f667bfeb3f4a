// scripts/setup.sh run by a user who is not root while packages are missing: the hint names
// the script as that user can type it from where they stand (the calling scripts change to
// the source tree first), in the right words for one package or several, and nothing is built.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;

class SetupScriptTest : public ::testing::Test {
 protected:
  // A copy of the scripts in <root>/home/firecrew, and stand-ins for `id` (not root) and
  // `dpkg-query` (every package installed but those in $MISSING).
  void SetUp() override {
    root = fs::temp_directory_path() / ("fc_setup_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "home" / "firecrew");
    fs::create_directories(root / "elsewhere");
    fs::create_directories(root / "bin");
    fs::copy(fs::path(FIRECREW_CONTENT_DIR).parent_path() / "scripts", root / "home" / "firecrew" / "scripts");
    tool("id", "echo 1000");
    tool("dpkg-query", "for p in $MISSING; do [ \"$p\" = \"${@: -1}\" ] && exit 1; done; echo 'install ok installed'");
  }
  void TearDown() override { fs::remove_all(root); }
  void tool(const char* name, const std::string& body) {
    std::ofstream(root / "bin" / name) << "#!/bin/bash\n" << body << "\n";
    fs::permissions(root / "bin" / name, fs::perms::owner_all);
  }
  fs::path root;
};

TEST_F(SetupScriptTest, HintNamesTheScriptFromWhereTheUserStands) {
  struct Case {
    const char* where;  // under root
    std::string command;
    const char* missing;
    std::string hint;
  };
  const std::string tree = (root / "home" / "firecrew").string();
  const Case cases[] = {
      {"home", "bash firecrew/scripts/play.sh", "xdotool",
       "missing package xdotool; install it with: sudo bash firecrew/scripts/setup.sh"},
      {"home/firecrew", "bash scripts/test.sh", "clang xdotool",
       "missing packages xdotool clang; install them with: sudo bash scripts/setup.sh"},
      {"home/firecrew/scripts", "bash setup.sh", "xdotool",
       "missing package xdotool; install it with: sudo bash setup.sh"},
      {"elsewhere", "bash " + tree + "/scripts/build.sh", "xdotool",
       "missing package xdotool; install it with: sudo bash " + tree + "/scripts/setup.sh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " in " + c.where);
    const fc::test::ShellResult r = fc::test::runShell("unset FIRECREW_CALLER_DIR; cd '" + (root / c.where).string() + "' && PATH='" +
                                                       (root / "bin").string() + "':$PATH MISSING='" + c.missing +
                                                       "' " + c.command);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "firecrew setup: " + c.hint + "\n");  // the one line, and no build
  }
}

}  // namespace
