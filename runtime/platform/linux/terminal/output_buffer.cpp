/*
 * Pieces collect in a fixed array that goes to WriteAll when Flush is called or the next piece
 * would not fit.
 */
#include "runtime/platform/linux/terminal/output_buffer.h"

#include <charconv>
#include <cstring>

#include "runtime/platform/linux/descriptors.h"

namespace platform::terminal {

void OutputBuffer::Append(std::string_view bytes) {
  if (used_ + bytes.size() > kCapacity) Flush();
  // With a descriptor, the earlier bytes have just gone out, so writing directly keeps the order.
  if (bytes.size() > kCapacity) {
    if (fd_ >= 0) WriteAll(fd_, bytes.data(), bytes.size());
    return;
  }
  std::memcpy(data_ + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void OutputBuffer::Append(char byte) {
  if (used_ == kCapacity) Flush();
  data_[used_++] = byte;
}

void OutputBuffer::AppendNumber(unsigned number) {
  // Ten digits hold the largest 32-bit value, 4294967295.
  char digits[10];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  Append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

bool OutputBuffer::Flush() {
  if (fd_ < 0) {
    if (used_ == kCapacity) used_ = 0;  // nowhere to go; keep room for more
    return true;
  }
  // An empty buffer counts as written, without a call.
  const bool written = used_ == 0 || WriteAll(fd_, data_, used_);
  used_ = 0;
  return written;
}

}  // namespace platform::terminal
