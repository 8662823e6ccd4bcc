// Runs a program as a child process and collects what it writes and how it ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct ChildResult {
  std::string output;   // standard output (on a terminal: all the terminal got)
  int exitCode = -1;    // the exit status, or -1 when ended by a signal
  int signal = 0;       // the signal that ended it, or 0
};

// Standard output a pipe, standard input the given bytes (then closed).
ChildResult RunWithPipes(const std::vector<std::string>& argv, const std::string& input = "");

// Standard input and output both the slave side of a new pseudo-terminal.
ChildResult RunOnTerminal(const std::vector<std::string>& argv, int columns = 80, int rows = 25);

// Where the standard output of a child without a terminal goes.
enum class OutputEnd {
  Gathered,    // a pipe read into ChildResult::output
  ReaderGone,  // a pipe whose reading end is closed before the child starts
  Closed,      // descriptor 1 closed
};

// Linux: runs `argv` in a session of its own (no controlling terminal), in
// `dir` unless it is empty, standard input the given bytes (then its end),
// SIGPIPE at its default action.
ChildResult RunWithoutTerminal(const std::vector<std::string>& argv, const std::string& input,
                               OutputEnd output, const std::string& dir = "");

// Splits on CR LF (the message's line end); a trailing empty piece is kept.
std::vector<std::string> SplitCrLf(const std::string& text);

// The caller lines of the error message in `output`: the lines that begin
// with "  $", but for the first, the line of the error place. A line begins
// at the start or after a LF, so that it counts what a terminal received too.
int CallerLines(const std::string& output);

// What follows "$" and eight upper-case hex digits (a shown address) in
// `text` after `prefix`; nothing when `text` does not go so.
std::optional<std::string> AfterAddress(const std::string& text, const std::string& prefix);

// The 1-based number of the first line of `file` that contains `needle`, or 0.
int LineOf(const std::string& file, const std::string& needle);

// The program's source, whose lines the error stops name, and the test
// program that makes the error stops (tests/programs/stop_program.cpp).
inline const std::string kProgramSource = std::string(PROJECT_SOURCE_DIR) + "/Porlanka_V2/Porlanka_V2_DP.cpp";
inline const std::string kStopProgram =
    std::string(TEST_PROGRAMS_DIR) + "/stop_program" TEST_EXECUTABLE_SUFFIX;

}  // namespace test_support
