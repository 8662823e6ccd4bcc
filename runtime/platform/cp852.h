// Code page 852 (DOS Latin-2), the one-byte character set of the console and
// of the names the user types, and its way to and from Unicode.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The Unicode code point of a CP852 byte; bytes below 0x80 are ASCII.
char32_t Cp852ToUnicode(std::uint8_t byte);

// The CP852 byte of a code point; false when code page 852 has none.
bool UnicodeToCp852(char32_t codePoint, std::uint8_t& byte);

// The longest UTF-8 form of a CP852 byte.
constexpr std::size_t kMaxUtf8PerCp852Byte = 3;

// Writes the UTF-8 form of a CP852 byte into `out` and returns its length.
std::size_t Cp852ToUtf8(std::uint8_t byte, char (&out)[kMaxUtf8PerCp852Byte]);

}  // namespace platform
