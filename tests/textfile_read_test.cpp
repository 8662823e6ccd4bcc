// Reading real files: number tokens, line ends, refill boundaries, Ctrl-Z.
#include <gtest/gtest.h>

#include <string>

#include "runtime/errorstop.h"
#include "runtime/textfile.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/text_layer_test.h"

namespace {

class TextRead : public test_support::TextLayerTest {
 protected:
  void TearDown() override {
    TextLayerTest::TearDown();
    if (file_.mode == rt::kModeInput) rt::CloseText(file_);
  }

  // Opens a file holding `content` for reading.
  rt::TextFile& Open(const std::string& content) {
    dir_.Write("data", content);
    rt::BindName(file_, dir_.Path("data"));
    rt::OpenForReading(file_);
    EXPECT_EQ(rt::TakeIoCode(), 0);
    return file_;
  }

  rt::TextFile file_;
};

struct TokenCase {
  const char* token;
  std::int32_t value;
  std::uint16_t code;
};

constexpr TokenCase kTokens[] = {
    {"42", 42, 0},
    {"+42", 42, 0},
    {"042", 42, 0},
    {"-42", -42, 0},
    {"$2A", 42, 0},
    {"x2A", 42, 0},
    {"X2a", 42, 0},
    {"0x2A", 42, 0},
    {"0X2a", 42, 0},
    {"%101", 5, 0},
    {"&17", 15, 0},
    {"-$2A", -42, 0},
    {"2147483647", 2147483647, 0},
    {"-2147483648", -2147483647 - 1, 0},
    {"0000000000002147483647", 2147483647, 0},
    {"2147483648", 0, 106},
    {"4294967295", 0, 106},
    {"-2147483649", 0, 106},
    {"-99999999999", 0, 106},
    {"$FFFFFFFF", -1, 0},
    {"xFFFFFFFF", -1, 0},
    {"-$FFFFFFFF", 1, 0},
    {"$80000000", -2147483647 - 1, 0},
    {"%11111111111111111111111111111111", -1, 0},
    {"%111111111111111111111111111111111", 0, 106},
    {"&37777777777", -1, 0},
    {"&40000000000", 0, 106},
    {"$100000000", 0, 106},
    {"$0000000100000000", 0, 106},
    {"65535", 65535, 0},
    {"$FFFF", 65535, 0},
    {"$ff", 255, 0},
    {"xabcdef", 0xabcdef, 0},
    {"0", 0, 0},
    {"-0", 0, 0},
    {"$0", 0, 0},
    {"0x0", 0, 0},
    {"4x", 0, 106},
    {"4.0", 0, 106},
    {"1e3", 0, 106},
    {"3,5", 0, 106},
    {"12abc", 0, 106},
    {"1-2", 0, 106},
    {"$", 0, 106},
    {"-", 0, 106},
    {"+", 0, 106},
    {"0x", 0, 106},
    {"-$", 0, 106},
    {"--5", 0, 106},
    {"+-5", 0, 106},
    {"0$10", 0, 106},
    {"%2", 0, 106},
    {"&8", 0, 106},
    {"$g", 0, 106},
    {"x-1", 0, 106},
};

// Every token of the table in one file, each between blanks or line ends of
// a different kind; each read gives the value and the code of its row.
TEST_F(TextRead, TokensConvertByTheTable) {
  const char* const separators[] = {" ", "\r\n", "\t", "\n\n", "\x01 ", "\r", "  \x1F"};
  std::string content;
  std::size_t i = 0;
  for (const TokenCase& row : kTokens) {
    content += separators[i++ % std::size(separators)];
    content += row.token;
  }
  content += "\n";
  rt::TextFile& f = Open(content);
  for (const TokenCase& row : kTokens) {
    SCOPED_TRACE(row.token);
    EXPECT_EQ(rt::ReadInteger(f), row.value);
    EXPECT_EQ(rt::TakeIoCode(), row.code);
  }
  EXPECT_EQ(rt::ReadInteger(f), 0);
  EXPECT_EQ(rt::TakeIoCode(), 0);
}

// Each line-end form ends one line; SkipLine leaves the next read at the
// start of the next line, and on the last line without a line end reaches
// the end of the data.
TEST_F(TextRead, SkipLineTakesEachLineEndForm) {
  for (const char* end : {"\n", "\r", "\r\n"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(end)));
    rt::TextFile& f = Open(std::string("12 x") + end + "second" + end + "last");
    EXPECT_EQ(rt::ReadInteger(f), 12);
    rt::SkipLine(f);
    EXPECT_EQ(rt::ReadText(f, 255).View(), "second");
    rt::SkipLine(f);
    EXPECT_EQ(rt::ReadText(f, 255).View(), "last");
    rt::SkipLine(f);
    EXPECT_EQ(rt::ReadText(f, 255).View(), "");
    rt::SkipLine(f);
    EXPECT_EQ(rt::ReadInteger(f), 0);
    EXPECT_EQ(rt::TakeIoCode(), 0);
    rt::CloseText(f);
  }
}

TEST_F(TextRead, CrCrLfIsTwoLineEnds) {
  rt::TextFile& f = Open("a\r\r\nb\n");
  EXPECT_EQ(rt::ReadText(f, 255).View(), "a");
  rt::SkipLine(f);
  EXPECT_EQ(rt::ReadText(f, 255).View(), "");
  rt::SkipLine(f);
  EXPECT_EQ(rt::ReadText(f, 255).View(), "b");
}

// Line ends that straddle the 256-byte refill: a CR LF split by it is still
// one line end, a lone CR before it is one too.
TEST_F(TextRead, LineEndAcrossTheRefill) {
  struct Case {
    std::size_t lineLength;
    const char* end;
  };
  for (const Case& c : {Case{255, "\r\n"}, Case{255, "\r"}, Case{255, "\n"}, Case{254, "\r\n"},
                        Case{256, "\r\n"}}) {
    SCOPED_TRACE(::testing::Message() << c.lineLength << " bytes, then "
                                      << ::testing::PrintToString(std::string(c.end)));
    const std::string line(c.lineLength, 'x');
    rt::TextFile& f = Open(line + c.end + "second\n");
    EXPECT_EQ(rt::ReadText(f, 255).View(), line.substr(0, 255));
    rt::SkipLine(f);
    EXPECT_EQ(rt::ReadText(f, 255).View(), "second");
    EXPECT_EQ(rt::TakeIoCode(), 0);
    rt::CloseText(f);
  }
}

// A token of 300 bytes that spans the refill is two numbers: its first 255
// bytes and the remaining 45.
TEST_F(TextRead, LongTokenIsReadAsTwoNumbers) {
  const std::string first = std::string(253, '0') + "42";
  const std::string second = std::string(43, '0') + "17";
  rt::TextFile& f = Open("  " + first + second + "\n5");
  EXPECT_EQ(rt::ReadInteger(f), 42);
  EXPECT_EQ(rt::ReadInteger(f), 17);
  EXPECT_EQ(rt::ReadInteger(f), 5);
  EXPECT_EQ(rt::TakeIoCode(), 0);
}

TEST_F(TextRead, LongLineGivesItsFirstBytesAndSkipLineDropsTheRest) {
  std::string line;
  for (int i = 0; i < 300; ++i) line += static_cast<char>('a' + i % 26);
  rt::TextFile& f = Open(line + "\r\n7\n");
  EXPECT_EQ(rt::ReadText(f, 10).View(), line.substr(0, 10));
  EXPECT_EQ(rt::ReadText(f, 255).View(), line.substr(10, 255));
  rt::SkipLine(f);
  EXPECT_EQ(rt::ReadInteger(f), 7);
  EXPECT_EQ(rt::TakeIoCode(), 0);
}

TEST_F(TextRead, TextKeepsControlBytesButNotLineEnds) {
  rt::TextFile& f = Open("a\tb\x01 \rrest");
  EXPECT_EQ(rt::ReadText(f, 255).View(), "a\tb\x01 ");
  EXPECT_EQ(rt::ReadText(f, 255).View(), "");
}

// Nothing behind a Ctrl-Z is ever read, by any of the reads.
TEST_F(TextRead, CtrlZEndsTheData) {
  {
    rt::TextFile& f = Open("12 \x1A 34\n56\n");
    EXPECT_EQ(rt::ReadInteger(f), 12);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(rt::ReadInteger(f), 0);
      rt::SkipLine(f);
      EXPECT_EQ(rt::ReadText(f, 255).View(), "");
    }
    EXPECT_EQ(rt::TakeIoCode(), 0);
    rt::CloseText(f);
  }
  {
    rt::TextFile& f = Open("ab\x1A" "cd\n7");
    EXPECT_EQ(rt::ReadText(f, 255).View(), "ab");
    rt::SkipLine(f);
    EXPECT_EQ(rt::ReadText(f, 255).View(), "");
    EXPECT_EQ(rt::ReadInteger(f), 0);
    rt::CloseText(f);
  }
  {
    rt::TextFile& f = Open("7\x1A" "8");
    EXPECT_EQ(rt::ReadInteger(f), 7);
    EXPECT_EQ(rt::ReadInteger(f), 0);
    EXPECT_EQ(rt::TakeIoCode(), 0);
  }
}

}  // namespace
