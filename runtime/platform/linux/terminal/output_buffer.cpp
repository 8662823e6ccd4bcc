#include "runtime/platform/linux/terminal/output_buffer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace platform::terminal {

bool WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written > 0) {
      bytes += written;
      size -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      pollfd waitForRoom{fd, POLLOUT, 0};
      poll(&waitForRoom, 1, -1);
    } else {
      return false;
    }
  }
  return true;
}

void OutputBuffer::Append(std::string_view bytes) {
  if (used_ + bytes.size() > kCapacity) Flush();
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
  char digits[10];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  Append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

bool OutputBuffer::Flush() {
  if (fd_ < 0) {
    if (used_ == kCapacity) used_ = 0;  // nowhere to go; keep room for more
    return true;
  }
  const bool written = used_ == 0 || WriteAll(fd_, data_, used_);
  used_ = 0;
  return written;
}

}  // namespace platform::terminal
