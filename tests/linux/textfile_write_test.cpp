// Writing real files and devices: field widths, the 256-byte buffer, the
// flush of a character device, failed writes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/errorstop.h"
#include "runtime/textfile.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/text_layer_test.h"

namespace {

class TextWrite : public test_support::TextLayerTest {
 protected:
  rt::TextFile& Open(const std::string& name) {
    rt::BindName(file_, name);
    rt::OpenForWriting(file_);
    EXPECT_EQ(rt::TakeIoCode(), 0);
    return file_;
  }

  rt::TextFile file_;
};

TEST_F(TextWrite, FieldWidths) {
  struct Case {
    std::function<void(rt::TextFile&)> write;
    std::string expected;
  };
  const Case cases[] = {
      {[](rt::TextFile& f) { rt::WriteInteger(f, 7, 3); }, "  7"},
      {[](rt::TextFile& f) { rt::WriteInteger(f, -5, 3); }, " -5"},
      {[](rt::TextFile& f) { rt::WriteInteger(f, 12345, 3); }, "12345"},
      {[](rt::TextFile& f) { rt::WriteInteger(f, 7, 0); }, "7"},
      {[](rt::TextFile& f) { rt::WriteInteger(f, 0, -4); }, "0"},
      {[](rt::TextFile& f) { rt::WriteInteger(f, -2147483647 - 1, 0); }, "-2147483648"},
      {[](rt::TextFile& f) { rt::WriteByte(f, 'x', 0); }, "x"},
      {[](rt::TextFile& f) { rt::WriteByte(f, 'x', 1); }, "x"},
      {[](rt::TextFile& f) { rt::WriteByte(f, 'x', 3); }, "  x"},
      {[](rt::TextFile& f) { rt::WriteText(f, "ab", 5); }, "   ab"},
      {[](rt::TextFile& f) { rt::WriteText(f, "abcdef", 3); }, "abcdef"},
      {[](rt::TextFile& f) { rt::WriteText(f, "ab", -5); }, "ab"},
      {[](rt::TextFile& f) { rt::WriteText(f, "", 300); }, std::string(300, ' ')},
      {[](rt::TextFile& f) { rt::WriteByte(f, 'y', 600); }, std::string(599, ' ') + "y"},
      {[](rt::TextFile& f) { rt::EndLine(f); }, "\r\n"},
  };
  rt::TextFile& f = Open(dir_.Path("out"));
  std::string expected;
  for (const Case& c : cases) {
    c.write(f);
    rt::WriteByte(f, '|');
    expected += c.expected + "|";
  }
  rt::CloseText(f);
  EXPECT_EQ(rt::TakeIoCode(), 0);
  EXPECT_EQ(dir_.Read("out"), expected);
}

// Output to a disk file leaves only in whole buffers when a put overflows,
// and the rest at the close; write statements and line ends do not send it.
TEST_F(TextWrite, DiskFileReceivesWholeBuffersAndTheRestAtTheClose) {
  struct Case {
    int bytes;
    long long beforeClose;
  };
  for (const Case c : {Case{256, 0}, Case{257, 256}, Case{600, 512}}) {
    SCOPED_TRACE(c.bytes);
    rt::TextFile& f = Open(dir_.Path("out"));
    for (int i = 0; i + 2 <= c.bytes; i += 2) {
      rt::WriteText(f, "ab");
      rt::EndWrite(f);
    }
    if (c.bytes % 2 != 0) rt::WriteByte(f, 'z');
    EXPECT_EQ(dir_.Size("out"), c.beforeClose);
    rt::CloseText(f);
    EXPECT_EQ(rt::TakeIoCode(), 0);
    EXPECT_EQ(dir_.Size("out"), c.bytes);
  }
}

// /dev/full is a character device that refuses every write: the flush at
// the end of a write statement or line shows, and the refused bytes are
// dropped with the buffer.
TEST_F(TextWrite, CharacterDeviceIsFlushedAtEveryStatementAndLine) {
  rt::TextFile& f = Open("/dev/full");
  rt::WriteText(f, "abc");
  EXPECT_EQ(rt::TakeIoCode(), 0);
  rt::EndWrite(f);
  EXPECT_EQ(rt::TakeIoCode(), 101);
  rt::CloseText(f);
  EXPECT_EQ(rt::TakeIoCode(), 0) << "the refused bytes were written again";

  Open("/dev/full");
  rt::WriteText(f, "abc");
  rt::EndLine(f);
  EXPECT_EQ(rt::TakeIoCode(), 101);

  // EndWrite flushes even while a code is pending.
  rt::WriteText(f, "abc");
  rt::InOutRes = 999;
  rt::EndWrite(f);
  EXPECT_EQ(rt::TakeIoCode(), 101);
  rt::CloseText(f);
}

TEST_F(TextWrite, FailedWriteAtTheCloseStillClosesTheHandle) {
  rt::TextFile& f = Open("/dev/full");
  rt::WriteText(f, "abc");
  rt::CloseText(f);
  EXPECT_EQ(rt::TakeIoCode(), 101);
  EXPECT_EQ(f.mode, rt::kModeClosed);
  EXPECT_EQ(f.handle, platform::kNoHandle);
}

TEST_F(TextWrite, WriteToAClosedPipeIsAFailedWriteNotTheEnd) {
  const test_support::ChildResult result = test_support::RunWithoutTerminal(
      {TEST_PROGRAMS_DIR "/text_standard_io"}, "line\n1 2\n",
      test_support::OutputEnd::ReaderGone);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, 101);
}

}  // namespace
