// The text layer on the Windows file calls: the error numbers of real
// failures, exclusive use against this program and another process, names
// in code page 852, and pipes behind the standard handles.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "runtime/errorstop.h"
#include "runtime/textfile.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/text_layer_test.h"

namespace {

using WindowsText = testing_support::TextLayerTest;

TEST_F(WindowsText, FailureCodesAndTheHandleAfterwards) {
  dir_.Write("file", "1\n");
  std::filesystem::create_directory(dir_.Path("dir"));
  struct Case {
    const char* name;
    bool reading;
    std::uint16_t code;
  };
  const Case cases[] = {
      {"missing", true, 2}, {"nodir/file", true, 3}, {"nodir/file", false, 3},
      {"dir", true, 5},     {"dir", false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << (c.reading ? " for reading" : " for writing"));
    rt::TextFile f;
    EXPECT_EQ(OpenCode(f, dir_.Path(c.name), c.reading), c.code);
    EXPECT_EQ(f.mode, rt::kModeClosed);
    EXPECT_EQ(f.handle, platform::kNoHandle);
    EXPECT_EQ(OpenCode(f, dir_.Path("file"), true), 0);
    EXPECT_EQ(rt::ReadInteger(f), 1);
    rt::CloseText(f);
    EXPECT_EQ(rt::TakeIoCode(), 0);
  }
}

TEST_F(WindowsText, OpenFileIsHeldAgainstThisProgram) {
  dir_.Write("mine", "1\n");
  for (bool reading : {true, false}) {
    SCOPED_TRACE(reading ? "open for reading" : "open for writing");
    rt::TextFile mine;
    ASSERT_EQ(OpenCode(mine, dir_.Path("mine"), reading), 0);
    rt::TextFile second;
    EXPECT_EQ(OpenCode(second, dir_.Path("mine"), true), 5);
    EXPECT_EQ(OpenCode(second, dir_.Path("mine"), false), 5);
    rt::CloseText(mine);
    EXPECT_EQ(OpenCode(second, dir_.Path("mine"), true), 0) << "the close left the file held";
    rt::CloseText(second);
  }
}

// The helper program holds a file open, share mode 0, until its standard
// input ends.
class FileHolder {
 public:
  explicit FileHolder(const std::string& path) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out[2];
    EXPECT_TRUE(CreatePipe(&input_[0], &input_[1], &inheritable, 0));
    EXPECT_TRUE(CreatePipe(&out[0], &out[1], &inheritable, 0));
    SetHandleInformation(input_[1], HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out[0], HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input_[0];
    startup.hStdOutput = out[1];
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const std::wstring program =
        std::filesystem::path(TEST_PROGRAMS_DIR "/hold_file.exe").wstring();
    std::wstring line = L"hold_file \"" + std::filesystem::path(path).wstring() + L"\"";
    EXPECT_TRUE(CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               nullptr, &startup, &process_));
    CloseHandle(input_[0]);
    CloseHandle(out[1]);
    char said[4] = {};
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(out[0], said, sizeof said, &got, nullptr));
    EXPECT_EQ(std::string(said, got), "held");
    CloseHandle(out[0]);
  }
  ~FileHolder() {
    CloseHandle(input_[1]);
    WaitForSingleObject(process_.hProcess, INFINITE);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }

 private:
  HANDLE input_[2];
  PROCESS_INFORMATION process_{};
};

TEST_F(WindowsText, FileHeldByAnotherProcessIsNeitherOpenedNorEmptied) {
  dir_.Write("held", "content\n");
  {
    const FileHolder holder(dir_.Path("held"));
    rt::TextFile f;
    EXPECT_EQ(OpenCode(f, dir_.Path("held"), true), 5);
    EXPECT_EQ(OpenCode(f, dir_.Path("held"), false), 5);
  }
  EXPECT_EQ(dir_.Read("held"), "content\n");
  rt::TextFile f;
  EXPECT_EQ(OpenCode(f, dir_.Path("held"), true), 0);
  rt::CloseText(f);
}

// "é" is 0x82 in CP852, "á" 0xA0 and "í" 0xA1; the file system has them as
// UTF-16.
TEST_F(WindowsText, CodePage852NameMeetsItsUnicodeName) {
  const std::filesystem::path dir(dir_.path());
  {
    std::filesystem::path written = dir / L"\u00e9.txt";
    const HANDLE file = CreateFileW(written.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD count = 0;
    WriteFile(file, "7\n", 2, &count, nullptr);
    CloseHandle(file);
  }
  rt::TextFile f;
  ASSERT_EQ(OpenCode(f, dir_.Path("\x82.txt"), true), 0);
  EXPECT_EQ(rt::ReadInteger(f), 7);
  rt::CloseText(f);

  ASSERT_EQ(OpenCode(f, dir_.Path("\xA0\xA1"), false), 0);
  rt::CloseText(f);
  EXPECT_TRUE(std::filesystem::exists(dir / L"\u00e1\u00ed"));
}

// A pipe behind a standard handle, as the empty name reaches it.
class StandardPipe {
 public:
  StandardPipe(DWORD which) : which_(which), saved_(GetStdHandle(which)) {
    EXPECT_TRUE(CreatePipe(&read_, &write_, nullptr, 0));
    SetStdHandle(which_, which_ == STD_INPUT_HANDLE ? read_ : write_);
    rt::StartStandardChannels();
  }
  ~StandardPipe() {
    SetStdHandle(which_, saved_);
    CloseReadEnd();
    CloseWriteEnd();
    rt::StartStandardChannels();
  }
  void Write(const std::string& bytes) {
    DWORD count = 0;
    WriteFile(write_, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr);
  }
  void CloseReadEnd() { Close(read_); }
  void CloseWriteEnd() { Close(write_); }

 private:
  static void Close(HANDLE& handle) {
    if (handle != nullptr) CloseHandle(handle);
    handle = nullptr;
  }
  DWORD which_;
  HANDLE saved_;
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
};

// The broken pipe (109) of a read whose writer has gone is the end of the
// data, not a failure.
TEST_F(WindowsText, PipeWhoseWriterHasGoneEndsTheData) {
  StandardPipe pipe(STD_INPUT_HANDLE);
  pipe.Write("12 30");
  pipe.CloseWriteEnd();
  rt::TextFile f;
  ASSERT_EQ(OpenCode(f, "", true), 0);
  EXPECT_EQ(rt::ReadInteger(f), 12);
  EXPECT_EQ(rt::ReadInteger(f), 30);
  EXPECT_EQ(rt::ReadInteger(f), 0);
  EXPECT_EQ(rt::TakeIoCode(), 0);
  rt::CloseText(f);
}

TEST_F(WindowsText, WriteToAPipeWithoutReaderIsAFailedWrite) {
  StandardPipe pipe(STD_OUTPUT_HANDLE);
  pipe.CloseReadEnd();
  rt::TextFile f;
  ASSERT_EQ(OpenCode(f, "", false), 0);
  rt::WriteText(f, "lost");
  rt::EndLine(f);
  EXPECT_EQ(rt::TakeIoCode(), 0) << "a pipe is no device: the line waits in the buffer";
  rt::CloseText(f);
  EXPECT_EQ(rt::TakeIoCode(), 101);
}

}  // namespace
