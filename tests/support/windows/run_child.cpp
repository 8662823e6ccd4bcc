// Child processes on Windows: CreateProcess with pipes for the standard
// input and output; the standard error stays the parent's. The child has no
// console, wherever the tests run.
#include <windows.h>

#include <stdexcept>

#include "tests/support/child_process.h"

namespace test_support {
namespace {

// One argument as the C run-time's command-line parser reads it back.
std::string Quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

std::string CommandLine(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& argument : argv) line += (line.empty() ? "" : " ") + Quoted(argument);
  return line;
}

// A pipe whose end `childEnd` (0 reading, 1 writing) the child inherits.
void MakePipe(HANDLE (&ends)[2], int childEnd) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(&ends[0], &ends[1], &inheritable, 0)) throw std::runtime_error("CreatePipe");
  SetHandleInformation(ends[1 - childEnd], HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

ChildResult RunWithPipes(const std::vector<std::string>& argv, const std::string& input) {
  HANDLE in[2];
  HANDLE out[2];
  MakePipe(in, 0);
  MakePipe(out, 1);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in[0];
  startup.hStdOutput = out[1];
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  std::string line = CommandLine(argv);
  if (!CreateProcessA(argv[0].c_str(), line.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                      nullptr, &startup, &process)) {
    throw std::runtime_error("CreateProcess " + argv[0]);
  }
  CloseHandle(in[0]);
  CloseHandle(out[1]);
  DWORD written = 0;
  if (!input.empty()) WriteFile(in[1], input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  CloseHandle(in[1]);

  ChildResult result;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(out[0], buffer, sizeof buffer, &got, nullptr) && got > 0) result.output.append(buffer, got);
  CloseHandle(out[0]);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  result.exitCode = static_cast<int>(exitCode);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return result;
}

}  // namespace test_support
