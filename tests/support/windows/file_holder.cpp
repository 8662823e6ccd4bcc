// The helper program (hold_file.exe) holds the file open, share mode 0,
// until its standard input ends.
#include "tests/support/file_holder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

namespace test_support {

struct FileHolder::Process {
  HANDLE input[2];
  PROCESS_INFORMATION info{};
};

// Returns only after the helper has reported "held", so a test can rely on the file being held
// from then on.
FileHolder::FileHolder(const std::string& path) : process_(std::make_unique<Process>()) {
  Process& p = *process_;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE out[2];
  EXPECT_TRUE(CreatePipe(&p.input[0], &p.input[1], &inheritable, 0));
  EXPECT_TRUE(CreatePipe(&out[0], &out[1], &inheritable, 0));
  // The parent's ends must not be inherited. With its own copy of the writing end of its input,
  // the helper would never see that input end, and the destructor would wait forever.
  SetHandleInformation(p.input[1], HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out[0], HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = p.input[0];
  startup.hStdOutput = out[1];
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  const std::wstring program = std::filesystem::path(TEST_PROGRAMS_DIR "/hold_file.exe").wstring();
  std::wstring line = L"hold_file \"" + std::filesystem::path(path).wstring() + L"\"";
  EXPECT_TRUE(CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             nullptr, &startup, &p.info));
  CloseHandle(p.input[0]);
  // With the parent's copy closed, the read below ends with a failure, not a hang, if the helper
  // exits without a word.
  CloseHandle(out[1]);
  char said[4] = {};
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(out[0], said, sizeof said, &got, nullptr));
  EXPECT_EQ(std::string(said, got), "held");
  CloseHandle(out[0]);
}

// Closing the input is the signal to exit; waiting for the process afterwards means the file is
// released by the time the destructor returns.
FileHolder::~FileHolder() {
  CloseHandle(process_->input[1]);
  WaitForSingleObject(process_->info.hProcess, INFINITE);
  CloseHandle(process_->info.hProcess);
  CloseHandle(process_->info.hThread);
}

}  // namespace test_support
