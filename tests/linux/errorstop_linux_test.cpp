// What the error stop shows on Linux beyond the common rules: the shown
// addresses are the executable's own (addr2line resolves them), and on a
// terminal the walk stops after 9 caller lines.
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

}  // namespace
