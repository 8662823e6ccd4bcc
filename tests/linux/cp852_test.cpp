// The CP852 table against the C library's own converter.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "runtime/platform/cp852.h"

namespace {

// Failures come back as words rather than an empty string, so they match no single converted
// character and show up in the comparison.
std::string IconvUtf8(std::uint8_t byte) {
  iconv_t converter = iconv_open("UTF-8", "CP852");
  if (converter == reinterpret_cast<iconv_t>(-1)) return "no converter";
  char in[1] = {static_cast<char>(byte)};
  char out[8];
  char* inAt = in;
  char* outAt = out;
  std::size_t inLeft = 1;
  std::size_t outLeft = sizeof out;
  const std::size_t result = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1)) return "no conversion";
  // iconv has moved outAt past the last byte it wrote, so the two pointers bound the result.
  return std::string(out, outAt);
}

TEST(Cp852, EveryByteConvertsAsTheCLibraryDoesAndBack) {
  // 'A' is the same byte in both sets, so any other answer means the conversion itself failed.
  if (IconvUtf8('A') != "A") GTEST_SKIP() << "the C library has no CP852 converter";
  for (int value = 0x20; value <= 0xFF; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    SCOPED_TRACE(value);
    const platform::Utf8Bytes utf8 = platform::Cp852ToUtf8(byte);
    EXPECT_EQ(std::string(utf8.bytes, utf8.length), IconvUtf8(byte));
    std::uint8_t back = 0;
    EXPECT_TRUE(platform::UnicodeToCp852(platform::Cp852ToUnicode(byte), back));
    EXPECT_EQ(back, byte);
  }
  // CP852 has no euro sign, so the reverse lookup must report failure.
  std::uint8_t none = 0;
  EXPECT_FALSE(platform::UnicodeToCp852(U'€', none));
}

}  // namespace
