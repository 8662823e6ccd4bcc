// Error stops seen from outside: the real code in a child process, its whole
// message on standard output and its exit code. (What only one platform
// shows is in linux/ and windows/.)
#include <gtest/gtest.h>

#include <string>

#include "runtime/backtrace.h"
#include "tests/support/child_process.h"

namespace {

using test_support::AfterAddress;
using test_support::CallerLines;
using test_support::LineOf;
using test_support::RunWithPipes;
using test_support::SplitCrLf;

using test_support::kStopProgram;
using test_support::kProgramSource;
const std::string kStopSource = std::string(TEST_SOURCE_DIR) + "/programs/stop_program.cpp";

std::string Routine(const std::string& name, int line, const std::string& file) {
  return "  " + name + ",  line " + std::to_string(line) + " of " + file;
}

TEST(ErrorStop, RangeCheckInTheSolverShowsItsCallersUpToTheStartUpCode) {
  const auto result = RunWithPipes({kStopProgram, "solver"});
  EXPECT_EQ(result.exitCode, 201);
  const auto lines = SplitCrLf(result.output);
  ASSERT_EQ(lines.size(), 7u) << result.output;

  EXPECT_EQ(AfterAddress(lines[0], "Runtime error 201 at "), "") << lines[0];
  // Line numbers are looked up by the statement's text, so code may move within the sources, but a
  // statement reworded there must be reworded here too. For a caller, the expected line is that of
  // the call itself.
  const int check = LineOf(kProgramSource, "while (I > 0 && E(X, I) > 0)");
  const int callOfOsszegyujt = LineOf(kProgramSource, "Osszegyujt(E, H, N, TK, Db, ZSTK, Ertek);");
  const int callOfPorlanka = LineOf(kStopSource, "Porlanka(-1, 1, items");
  // "Runtime error 201 at $" is 22 characters long, so these eight are the address digits: the
  // first caller line must repeat the address of the stop.
  EXPECT_EQ(lines[1], "  $" + lines[0].substr(22, 8) + Routine("OSSZEGYUJT", check, "Porlanka_V2_DP"));
  EXPECT_EQ(AfterAddress(lines[2], "  "), Routine("PORLANKA", callOfOsszegyujt, "Porlanka_V2_DP"));
  EXPECT_EQ(AfterAddress(lines[3], "  "),
            Routine("main", callOfPorlanka, "../tests/programs/stop_program"));
  // The start-up code's line ends after its address, with no routine or source line.
  EXPECT_EQ(AfterAddress(lines[4], "  "), "") << lines[4];
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "");
}

TEST(ErrorStop, IoCheckShowsTheWholeNumberAndExitsWithItsLowByte) {
  const auto result = RunWithPipes({kStopProgram, "io300"});
  // The exit code keeps only the low byte, 300 - 256 = 44, while the message below still shows
  // 300.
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
    // The indexes below need these lines. A failure here leaves the whole test, so the faults
    // further down the table are then not tried.
    ASSERT_GE(lines.size(), 4u) << result.output;
    EXPECT_EQ(lines[0].substr(0, 18), "Runtime error " + std::to_string(fault.number) + " ");
    EXPECT_NE(lines[1].find(std::string("  ") + fault.routine + ",  line "), std::string::npos)
        << lines[1];
    // The faulting routine's caller must be named too, which shows as two blanks after the
    // address. A line without an address gives no value, and the empty string then fails the
    // check.
    EXPECT_TRUE(AfterAddress(lines[2], "  ").value_or("").starts_with("  ")) << lines[2];
    EXPECT_EQ(lines[lines.size() - 2], "");
  }
}

// A fault once the normal end has begun ends the process at once, with the
// fault's number: never 0, the code of the end it cut short.
TEST(ErrorStop, AFaultDuringTheNormalEndEndsWithItsNumber) {
  EXPECT_EQ(RunWithPipes({kStopProgram, "segv-at-end"}).exitCode, 216);
}

// Through a pipe the walk goes on up to its limit of 257 caller lines.
TEST(ErrorStop, CallerLinesThroughAPipe) {
  EXPECT_EQ(CallerLines(RunWithPipes({kStopProgram, "deep", "5"}).output), 5 + 1 + 1);
  // By the sum above, a depth of 300 would give 302 lines, so the limit must cut this walk short.
  EXPECT_EQ(CallerLines(RunWithPipes({kStopProgram, "deep", "300"}).output), 257);
}

// The names the build gives the project's files, as libbacktrace and as
// binutils report them, and names of files from elsewhere.
TEST(ErrorStop, SourceFilesAreShownFromTheProgramsFolder) {
  // A leading ./ and the extension go. Files in Porlanka_V2 are shown bare, the project's other
  // files with ../ before their path, and files from elsewhere as an empty name, with length 0.
  const struct {
    const char* path;
    const char* shown;
  } cases[] = {
      {"Porlanka_V2/Porlanka_V2_DP.cpp", "Porlanka_V2_DP"},
      {"./Porlanka_V2/Porlanka_V2_DP.cpp", "Porlanka_V2_DP"},
      {"Rutinok/AltRutinok.cpp", "../Rutinok/AltRutinok"},
      {"./Rutinok/TextRutinok.cpp", "../Rutinok/TextRutinok"},
      {"tests/programs/stop_program.cpp", "../tests/programs/stop_program"},
      {"/usr/include/c++/12/bits/stl_algobase.h", ""},
      {"../../../src/libgcc/unwind-dw2.c", ""},
      {"/build/mingw-w64/crt/crtexe.c", ""},
  };
  for (const auto& c : cases) {
    char out[128];
    const std::size_t length = rt::ShownSourceFile(c.path, out, sizeof out);
    EXPECT_EQ(std::string(out, length), c.shown) << c.path;
  }
}

// The counterpart to the stops: the same program, ended normally, must add no report of its own
// and exit with 0.
TEST(ErrorStop, NormalEndWritesNothing) {
  const auto result = RunWithPipes({kStopProgram, "end"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
}

}  // namespace
