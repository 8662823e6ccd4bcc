// Error stops seen from outside: the real code in a child process, its whole
// message on standard output and its exit code.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "tests/support/child_process.h"

namespace {

using testing_support::LineOf;
using testing_support::RunOnTerminal;
using testing_support::RunWithPipes;
using testing_support::SplitCrLf;

const std::string kStopProgram = std::string(TEST_PROGRAMS_DIR) + "/stop_program";
const std::string kProgramSource = std::string(PROJECT_SOURCE_DIR) + "/Porlanka_V2/Porlanka_V2_DP.cpp";
const std::string kStopSource = std::string(TEST_SOURCE_DIR) + "/programs/stop_program.cpp";

// "  $XXXXXXXX" followed by what the line says of the routine.
std::string LinePattern(const std::string& rest) { return R"(  \$[0-9A-F]{8})" + rest; }

std::string Routine(const std::string& name, int line, const std::string& file) {
  return "  " + name + ",  line " + std::to_string(line) + " of " + file;
}

std::string AddressOf(const std::string& line) { return line.substr(3, 8); }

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

TEST(ErrorStop, RangeCheckInTheSolverShowsItsCallersUpToTheStartUpCode) {
  const auto result = RunWithPipes({kStopProgram, "solver"});
  EXPECT_EQ(result.exitCode, 201);
  const auto lines = SplitCrLf(result.output);
  ASSERT_EQ(lines.size(), 7u) << result.output;  // six lines, each ended by CR LF

  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(Runtime error 201 at \$[0-9A-F]{8})")))
      << lines[0];
  const int check = LineOf(kProgramSource, "while (I > 0 && E(X, I) > 0)");
  const int callOfOsszegyujt = LineOf(kProgramSource, "Osszegyujt(E, H, N, TK, Db, ZSTK, Ertek);");
  const int callOfPorlanka = LineOf(kStopSource, "Porlanka(-1, 1, items");
  EXPECT_EQ(lines[1], "  $" + lines[0].substr(22, 8) + Routine("OSSZEGYUJT", check, "Porlanka_V2_DP"));
  EXPECT_TRUE(std::regex_match(lines[2], std::regex(LinePattern(
                  Routine("PORLANKA", callOfOsszegyujt, "Porlanka_V2_DP")))))
      << lines[2];
  EXPECT_TRUE(std::regex_match(lines[3], std::regex(LinePattern(
                  Routine("main", callOfPorlanka, "../tests/programs/stop_program")))))
      << lines[3];
  EXPECT_TRUE(std::regex_match(lines[4], std::regex(LinePattern("")))) << lines[4];
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "");

  // The shown numbers are the executable's own addresses.
  EXPECT_NE(Addr2Line(kStopProgram, AddressOf(lines[1])).find(
                "Porlanka_V2_DP.cpp:" + std::to_string(check)),
            std::string::npos);
}

TEST(ErrorStop, IoCheckShowsTheWholeNumberAndExitsWithItsLowByte) {
  const auto result = RunWithPipes({kStopProgram, "io300"});
  EXPECT_EQ(result.exitCode, 44);
  const auto lines = SplitCrLf(result.output);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 22), "Runtime error 300 at $");
  EXPECT_NE(lines[1].find("  FAILIOCHECK,  line "), std::string::npos) << lines[1];
}

TEST(ErrorStop, ProcessorFaultsBecomeErrorStops) {
  const struct {
    const char* fault;
    int number;
    const char* routine;
  } kFaults[] = {
      {"segv", 216, "WRITETHROUGHNULL"},
      {"div0", 200, "DIVIDEBYZERO"},
      {"stack", 202, "OVERFLOW"},
  };
  for (const auto& fault : kFaults) {
    SCOPED_TRACE(fault.fault);
    const auto result = RunWithPipes({kStopProgram, fault.fault});
    EXPECT_EQ(result.exitCode, fault.number);
    const auto lines = SplitCrLf(result.output);
    ASSERT_GE(lines.size(), 3u) << result.output;
    EXPECT_EQ(lines[0].substr(0, 18), "Runtime error " + std::to_string(fault.number) + " ");
    EXPECT_NE(lines[1].find(std::string("  ") + fault.routine + ",  line "), std::string::npos)
        << lines[1];
    EXPECT_EQ(lines[lines.size() - 2], "");
  }
}

// The message's caller lines, counted on what a terminal or a pipe received.
int CallerLines(const std::string& output) {
  int count = 0;
  std::size_t at = 0;
  for (std::size_t next; (next = output.find('\n', at)) != std::string::npos; at = next + 1) {
    if (output.compare(at, 3, "  $") == 0) ++count;
  }
  return count - 1;  // the first "  $" line is the error place
}

TEST(ErrorStop, CallerLinesAreLimitedOnATerminalAndInAnyCase) {
  EXPECT_EQ(CallerLines(RunWithPipes({kStopProgram, "deep", "5"}).output), 5 + 1 + 1);
  EXPECT_EQ(CallerLines(RunWithPipes({kStopProgram, "deep", "300"}).output), 257);
  const auto onTerminal = RunOnTerminal({kStopProgram, "deep", "300"});
  EXPECT_EQ(onTerminal.exitCode, 201);
  EXPECT_EQ(CallerLines(onTerminal.output), 9);
}

TEST(ErrorStop, NormalEndWritesNothing) {
  const auto result = RunWithPipes({kStopProgram, "end"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
}

}  // namespace
