// What the error stop shows on Linux beyond the common rules: the shown
// addresses are the executable's own (addr2line resolves them), on a
// terminal the walk stops after 9 caller lines, and without a terminal the
// console's output (plain lines on standard output) is written out first.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/child_process.h"

namespace {

using test_support::CallerLines;
using test_support::LineOf;
using test_support::RunOnTerminal;
using test_support::RunWithPipes;
using test_support::SplitCrLf;

using test_support::kStopProgram;
using test_support::kProgramSource;

// What addr2line says of the instruction before a shown address, inlined
// routines included (the outermost comes last).
std::string Addr2Line(const std::string& binary, const std::string& shown) {
  char command[512];
  std::snprintf(command, sizeof command, "addr2line -i -e %s %lx", binary.c_str(),
                std::stoul(shown, nullptr, 16) - 1);
  std::string answer;
  if (FILE* pipe = popen(command, "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) answer += buffer;
    pclose(pipe);
  }
  return answer;
}

TEST(ErrorStopOnLinux, ShownAddressesAreTheExecutablesOwn) {
  const auto lines = SplitCrLf(RunWithPipes({kStopProgram, "solver"}).output);
  ASSERT_GE(lines.size(), 2u);
  const int check = LineOf(kProgramSource, "while (I > 0 && E(X, I) > 0)");
  EXPECT_NE(Addr2Line(kStopProgram, lines[1].substr(3, 8))
                .find("Porlanka_V2_DP.cpp:" + std::to_string(check)),
            std::string::npos);
}

TEST(ErrorStopOnLinux, CallerLinesAreLimitedOnATerminal) {
  const auto onTerminal = RunOnTerminal({kStopProgram, "deep", "300"});
  EXPECT_EQ(onTerminal.exitCode, 201);
  EXPECT_EQ(CallerLines(onTerminal.output), 9);
}

// The exit sequence writes out what waits in the console's output before
// the message: in line mode both go to standard output.
TEST(ErrorStopOnLinux, ConsoleOutputOfAnUnendedStatementComesBeforeTheMessage) {
  const auto result = RunWithPipes({kStopProgram, "unended"});
  EXPECT_EQ(result.exitCode, 44);
  EXPECT_EQ(result.output.substr(0, 29), "unendedRuntime error 300 at $") << result.output;
}

}  // namespace
