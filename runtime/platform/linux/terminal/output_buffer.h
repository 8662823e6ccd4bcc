// The bytes of one console operation, gathered so that they reach the
// terminal in one write().
#pragma once

#include <cstddef>
#include <string_view>

namespace platform::terminal {

class OutputBuffer {
 public:
  // A full page of a large terminal fits; only more than this is written in parts.
  static constexpr std::size_t kCapacity = 64 * 1024;

  // `fd` < 0 keeps the bytes for Contents() only.
  explicit OutputBuffer(int fd) : fd_(fd) {}

  void Append(std::string_view bytes);
  void Append(char byte);
  void AppendNumber(unsigned number);

  // Writes what is gathered; continues short writes and interrupted ones.
  // False when the terminal refused some of it (the bytes are dropped all
  // the same: the console never fails).
  bool Flush();
  std::string_view Contents() const { return {data_, used_}; }
  void Clear() { used_ = 0; }

 private:
  int fd_;
  std::size_t used_ = 0;
  char data_[kCapacity];
};

}  // namespace platform::terminal
