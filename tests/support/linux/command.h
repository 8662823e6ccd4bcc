// Running a helper command from a test and waiting for conditions with a
// deadline (polling, never a fixed sleep).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace test_support {

struct CommandResult {
  int status;          // as waitpid gives it
  std::string output;  // its standard output
};

// Runs `argv` (searched in PATH) with standard input from `inputFd`, or
// /dev/null when it is -1, and gathers its standard output.
CommandResult RunCommand(const std::vector<std::string>& argv, int inputFd = -1);

// Calls `condition` every few milliseconds until it holds or `timeoutMs`
// has passed; says whether it held.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

// A gap in what the test does to the program (a slow link, a long stop);
// never a wait for the program's state.
void SleepMs(int ms);

// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

}  // namespace test_support
