#pragma once
// For tests that draw with GL in their own process: without a display each such test runs
// itself again in a child under xvfb-run (skipped when that is missing), on Mesa's software
// rasteriser as CI draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/shell_run.h"

namespace fc::test {

// True when the test ran (or failed to run) in a child under Xvfb and the caller should stop.
inline bool ranUnderXvfb() {
  if (std::getenv("DISPLAY")) return false;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const ShellResult run = runShell("LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s '-screen 0 1280x1400x24' '" + self +
                                   "' --gtest_filter=" + info->test_suite_name() + "." + info->name());
  EXPECT_EQ(run.status, 0) << run.output;
  return true;
}

}  // namespace fc::test

#define DRAW_IN_GL()                                                            \
  do {                                                                          \
    if (!std::getenv("DISPLAY") && !::fc::test::haveTool("xvfb-run"))           \
      GTEST_SKIP() << "needs a display or xvfb-run";                            \
    if (::fc::test::ranUnderXvfb()) return;                                     \
  } while (false)
