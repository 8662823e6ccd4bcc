// Decoding UTF-8 one character at a time, strictly: overlong forms,
// surrogates and values past U+10FFFF are invalid.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::terminal {

struct Utf8 {
  enum class Status { Complete, Partial, Invalid };
  Status status;
  std::size_t length;  // bytes taken: the character, the prefix seen, or up to the odd byte
  char32_t value;
};

// The character at the start of `bytes` (size >= 1); a byte below 0x80 is
// itself.
Utf8 DecodeUtf8(const std::uint8_t* bytes, std::size_t size);

}  // namespace platform::terminal
