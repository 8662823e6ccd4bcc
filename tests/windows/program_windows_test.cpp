// The program without a console, as a scheduled task or a pipeline runs it.
#include <gtest/gtest.h>

#include "tests/support/child_process.h"

namespace {

using test_support::RunWithPipes;

// Without a console every key is Enter: the empty names take the data from
// standard input and write the result to standard output.
TEST(WindowsProgram, RunWithoutAConsoleReadsAndWritesTheStandardHandles) {
  const auto result = RunWithPipes({PORLANKA_BINARY}, "3 5\r\n2 3\r\n3 4\r\n4 5\r\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "2\r\n2 1 \r\n7\r\n");
}

}  // namespace
