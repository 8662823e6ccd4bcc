// Lines that the terminal's own line mode hands over, as CP852: the text is
// the terminal's (UTF-8, or the locale's 8-bit set); a character that one
// read cut off is carried to the next, and characters that code page 852
// lacks, or broken ones, are dropped.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::terminal {

class LineDecoder {
 public:
  // The most bytes one Decode takes.
  static constexpr std::size_t kMaxRead = 1024;

  // Turns `size` (at most kMaxRead) bytes of terminal text into CP852 bytes
  // at `out`, which has room for `size`, and returns how many it wrote.
  std::size_t Decode(const std::uint8_t* bytes, std::size_t size, std::uint8_t* out);

 private:
  std::uint8_t carry_[4];  // the start of a character cut by the last read
  std::size_t carrySize_ = 0;
};

}  // namespace platform::terminal
