// UTF-8 decoded strictly, at each edge of its ranges: the first and last
// value of each length, overlong forms, surrogates, values past U+10FFFF,
// stray continuation bytes, a character cut short and one broken inside.
#include <gtest/gtest.h>

#include <string>

#include "runtime/platform/linux/terminal/utf8.h"

namespace {

using platform::terminal::DecodeUtf8;
using platform::terminal::Utf8;

TEST(Utf8, EachRangeAndEachEdge) {
  using Status = Utf8::Status;
  const struct {
    std::string bytes;
    Status status;
    std::size_t length;
    char32_t value;  // for a complete character
  } kCases[] = {
      {"\x7F", Status::Complete, 1, 0x7F},
      {"\x80", Status::Invalid, 1, 0},          // a continuation byte alone
      {"\xC1\xBF", Status::Invalid, 1, 0},      // overlong two bytes
      {"\xC2\x80", Status::Complete, 2, 0x80},
      {"\xDF\xBF", Status::Complete, 2, 0x7FF},
      {"\xE0\x9F\xBF", Status::Invalid, 1, 0},  // overlong three bytes
      {"\xE0\xA0\x80", Status::Complete, 3, 0x800},
      {"\xED\x9F\xBF", Status::Complete, 3, 0xD7FF},
      {"\xED\xA0\x80", Status::Invalid, 1, 0},  // a surrogate
      {"\xEF\xBF\xBF", Status::Complete, 3, 0xFFFF},
      {"\xF0\x8F\xBF\xBF", Status::Invalid, 1, 0},  // overlong four bytes
      {"\xF0\x90\x80\x80", Status::Complete, 4, 0x10000},
      {"\xF4\x8F\xBF\xBF", Status::Complete, 4, 0x10FFFF},
      {"\xF4\x90\x80\x80", Status::Invalid, 1, 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", Status::Invalid, 1, 0},
      {"\xE2\x82", Status::Partial, 2, 0},
      {"\xE2\x28\xA1", Status::Invalid, 1, 0},  // broken at the second byte
      {"\xE2\x82\x28", Status::Invalid, 2, 0},  // broken at the third
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const Utf8 got =
        DecodeUtf8(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.length, c.length);
    if (c.status == Status::Complete) {
      EXPECT_EQ(static_cast<std::uint32_t>(got.value), static_cast<std::uint32_t>(c.value));
    }
  }
}

}  // namespace
