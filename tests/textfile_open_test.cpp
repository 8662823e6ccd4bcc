// Opening and closing on every platform: failure codes from real file-system
// states, exclusive use against this program and another process, names in
// code page 852, and the codes of a handle used in the wrong state. What only
// one platform has stands in linux/ and windows/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "runtime/errorstop.h"
#include "runtime/textfile.h"
#include "tests/support/file_holder.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/text_layer_test.h"

namespace {

using TextOpen = test_support::TextLayerTest;

// A failed open must leave the handle closed and without a system handle, yet fit for use again
// without any clean-up.
TEST_F(TextOpen, FailureCodesAndTheHandleAfterwards) {
  dir_.Write("file", "1\n");
  std::filesystem::create_directory(dir_.Path("dir"));
  struct Case {
    const char* name;
    bool reading;
    std::uint16_t code;
  };
  // 2 is a missing file in an existing folder, 3 a missing folder, 5 a name that is a directory. A
  // missing file for writing is no case here, since that open creates it.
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
    // The failed handle is bound and opened again at once with another name.
    EXPECT_EQ(OpenCode(f, dir_.Path("file"), true), 0);
    EXPECT_EQ(rt::ReadInteger(f), 1);
    rt::CloseText(f);
    EXPECT_EQ(rt::TakeIoCode(), 0);
  }
}

// The second handle is refused both ways, whichever way the first is open, and the refusals must
// not harm the first one's hold.
TEST_F(TextOpen, OpenFileIsHeldAgainstThisProgram) {
  dir_.Write("mine", "1\n");
  for (bool reading : {true, false}) {
    SCOPED_TRACE(reading ? "open for reading" : "open for writing");
    rt::TextFile mine;
    ASSERT_EQ(OpenCode(mine, dir_.Path("mine"), reading), 0);
    rt::TextFile second;
    EXPECT_EQ(OpenCode(second, dir_.Path("mine"), true), 5);
    EXPECT_EQ(OpenCode(second, dir_.Path("mine"), false), 5);
    rt::CloseText(mine);
    // The same handle that was refused twice now succeeds, so only the first one's hold stood in
    // the way.
    EXPECT_EQ(OpenCode(second, dir_.Path("mine"), true), 0) << "the close left the file held";
    rt::CloseText(second);
  }
}

TEST_F(TextOpen, FileHeldByAnotherProcessIsNeitherOpenedNorEmptied) {
  dir_.Write("held", "content\n");
  {
    // The inner block ends the holder's life, and with it the hold, before the content is looked
    // at.
    const test_support::FileHolder holder(dir_.Path("held"));
    rt::TextFile f;
    EXPECT_EQ(OpenCode(f, dir_.Path("held"), true), 5);
    // The open for writing has to be refused before it empties the file; the content check below
    // would show it otherwise.
    EXPECT_EQ(OpenCode(f, dir_.Path("held"), false), 5);
  }
  EXPECT_EQ(dir_.Read("held"), "content\n");
  rt::TextFile f;
  EXPECT_EQ(OpenCode(f, dir_.Path("held"), true), 0);
  rt::CloseText(f);
}

TEST_F(TextOpen, WriteOpenCreatesOrEmpties) {
  dir_.Write("old", "a long old content\n");
  rt::TextFile f;
  for (const char* name : {"old", "new"}) {
    ASSERT_EQ(OpenCode(f, dir_.Path(name), false), 0);
    rt::WriteText(f, "x");
    rt::CloseText(f);
    // Exactly "x" shows three things: the 19 old bytes are gone and not just overwritten at the
    // front, the close wrote out what was buffered, and no line end was added.
    EXPECT_EQ(dir_.Read(name), "x");
  }
}

TEST_F(TextOpen, SlashesAndBackslashesBothSeparate) {
  std::filesystem::create_directory(dir_.Path("sub"));
  dir_.Write("sub/file", "42\n");
  for (const char* name : {"/sub/file", "\\sub\\file", "\\sub/file"}) {
    SCOPED_TRACE(name);
    rt::TextFile f;
    // Joined by hand and not with Path, so that the separator under test is also the one after the
    // directory.
    ASSERT_EQ(OpenCode(f, dir_.path() + name, true), 0);
    EXPECT_EQ(rt::ReadInteger(f), 42);
    rt::CloseText(f);
  }
}

// "é" is 0x82 in CP852, "á" 0xA0 and "í" 0xA1; the file system has them in
// its own encoding (UTF-8 on Linux, UTF-16 on Windows).
TEST_F(TextOpen, CodePage852NameMeetsItsUnicodeName) {
  const std::filesystem::path dir(dir_.path());
  // Created through std::filesystem under its Unicode name, so the runtime's own conversion is not
  // used to check itself.
  std::ofstream(dir / std::filesystem::path(u8"\u00e9.txt")) << "7\n";
  rt::TextFile f;
  ASSERT_EQ(OpenCode(f, dir_.Path("\x82.txt"), true), 0);
  EXPECT_EQ(rt::ReadInteger(f), 7);
  rt::CloseText(f);

  // The other direction: the runtime creates the file from the two CP852 bytes and std::filesystem
  // looks for "áí".
  ASSERT_EQ(OpenCode(f, dir_.Path("\xA0\xA1"), false), 0);
  rt::CloseText(f);
  EXPECT_TRUE(std::filesystem::exists(dir / std::filesystem::path(u8"\u00e1\u00ed")));
}

TEST_F(TextOpen, OpeningAnOpenHandleClosesItFirst) {
  rt::TextFile f;
  ASSERT_EQ(OpenCode(f, dir_.Path("first"), false), 0);
  rt::WriteText(f, "waiting");
  // Neither closed nor bound again: the name stays with the handle, and the text still waiting
  // must reach the file before it is read back.
  rt::OpenForReading(f);
  EXPECT_EQ(rt::TakeIoCode(), 0);
  EXPECT_EQ(rt::ReadText(f, 255).View(), "waiting");
  rt::CloseText(f);
}

TEST_F(TextOpen, WrongStateCodes) {
  dir_.Write("file", "1 2\n");
  rt::TextFile input;
  rt::TextFile output;
  rt::TextFile closed;
  ASSERT_EQ(OpenCode(input, dir_.Path("file"), true), 0);
  ASSERT_EQ(OpenCode(output, dir_.Path("out"), false), 0);
  // Bound but not opened, which gives 103; the handle below has no name at all and gives 102.
  rt::BindName(closed, dir_.Path("file"));
  rt::TextFile neverBound{};

  struct Case {
    const char* what;
    std::function<void()> run;
    std::uint16_t code;
  };
  // The cases share their handles, so a refused operation must also leave the handle's state as it
  // was for the cases that follow.
  const Case cases[] = {
      {"read an output handle", [&] { rt::ReadInteger(output); }, 104},
      {"text from an output handle", [&] { rt::ReadText(output, 255); }, 104},
      {"skip on an output handle", [&] { rt::SkipLine(output); }, 104},
      {"read a closed handle", [&] { rt::ReadInteger(closed); }, 103},
      {"skip on a closed handle", [&] { rt::SkipLine(closed); }, 103},
      {"write an input handle", [&] { rt::WriteText(input, "x"); }, 105},
      {"number to an input handle", [&] { rt::WriteInteger(input, 1); }, 105},
      {"byte to an input handle", [&] { rt::WriteByte(input, 'x'); }, 105},
      {"line end on an input handle", [&] { rt::EndLine(input); }, 105},
      {"write a closed handle", [&] { rt::WriteText(closed, "x"); }, 103},
      {"byte to a closed handle", [&] { rt::WriteByte(closed, 'x'); }, 103},
      {"line end on a closed handle", [&] { rt::EndLine(closed); }, 103},
      {"close a closed handle", [&] { rt::CloseText(closed); }, 103},
      {"open a handle never bound", [&] { rt::OpenForReading(neverBound); }, 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
    // Taking the code also clears it; left pending, it would block the next case's operation.
    EXPECT_EQ(rt::TakeIoCode(), c.code);
  }
  rt::CloseText(input);
  rt::CloseText(output);
}

// A code nobody has taken blocks every operation but EndWrite.
TEST_F(TextOpen, PendingCodeBlocksTextWork) {
  dir_.Write("file", "1 2\n");
  rt::TextFile input;
  rt::TextFile output;
  ASSERT_EQ(OpenCode(input, dir_.Path("file"), true), 0);
  ASSERT_EQ(OpenCode(output, dir_.Path("out"), false), 0);
  rt::WriteText(output, "a");
  EXPECT_EQ(rt::ReadInteger(input), 1);  // the line stands in the buffer now

  // Set by hand to a value that none of the operations in these tests is expected to give, so
  // finding it again at the end shows that no blocked call replaced it.
  rt::InOutRes = 999;
  // A blocked read gives 0 or an empty text, not what stands next in the line.
  EXPECT_EQ(rt::ReadInteger(input), 0);
  EXPECT_EQ(rt::ReadText(input, 255).View(), "");
  rt::SkipLine(input);
  rt::WriteText(output, "b");
  rt::WriteInteger(output, 3);
  rt::WriteByte(output, 'c');
  rt::EndLine(output);
  rt::CloseText(output);
  rt::CloseText(input);
  // Unblocked, this would close the handle and turn it to reading; the mode checked below shows
  // that it did neither.
  rt::OpenForReading(output);
  EXPECT_EQ(rt::TakeIoCode(), 999);

  EXPECT_EQ(output.mode, rt::kModeOutput);
  // The 2 would be gone if the blocked reads or the skip had moved on in the line.
  EXPECT_EQ(rt::ReadInteger(input), 2);  // nothing of the line was taken meanwhile
  rt::CloseText(output);
  // The blocked writes of "b", 3, "c" and the line end were dropped, not put off until the code
  // was taken.
  EXPECT_EQ(dir_.Read("out"), "a");
  rt::CloseText(input);
  // One check covers the work since the last take, because a code from any of those calls would
  // still be pending.
  EXPECT_EQ(rt::TakeIoCode(), 0);
}

}  // namespace
