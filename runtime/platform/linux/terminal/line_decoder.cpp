#include "runtime/platform/linux/terminal/line_decoder.h"

#include <cstring>

#include "runtime/platform/cp852.h"
#include "runtime/platform/linux/terminal/terminal_charset.h"
#include "runtime/platform/linux/terminal/utf8.h"

namespace platform::terminal {

// A character completed from the carry takes at least one byte of this
// read, so no more characters come out than bytes went in.
std::size_t LineDecoder::Decode(const std::uint8_t* bytes, std::size_t size, std::uint8_t* out) {
  std::uint8_t work[kMaxRead + sizeof carry_];
  std::memcpy(work, carry_, carrySize_);
  std::memcpy(work + carrySize_, bytes, size);
  const std::size_t total = carrySize_ + size;
  carrySize_ = 0;
  std::size_t produced = 0;
  std::size_t i = 0;
  while (i < total) {
    const Utf8 utf8 = DecodeTerminalText(work + i, total - i);
    if (utf8.status == Utf8::Status::Partial) {
      carrySize_ = total - i;
      std::memcpy(carry_, work + i, carrySize_);
      break;
    }
    i += utf8.length;
    if (utf8.status == Utf8::Status::Invalid) continue;
    if (UnicodeToCp852(utf8.value, out[produced])) ++produced;
  }
  return produced;
}

}  // namespace platform::terminal
