// The text layer on the Windows file calls by Windows' own means: pipes
// behind the standard handles. What every platform shares stands in
// tests/textfile_open_test.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "runtime/errorstop.h"
#include "runtime/textfile.h"
#include "tests/support/text_layer_test.h"

namespace {

using WindowsText = test_support::TextLayerTest;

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
