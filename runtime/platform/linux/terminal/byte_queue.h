// Bytes waiting to be taken, oldest first, in a buffer of fixed size:
// filled at the end, taken from the front. Plain memory only, so that a
// signal handler may fill one too.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform::terminal {

template <std::size_t kCapacity>
class ByteQueue {
 public:
  static constexpr std::size_t kSize = kCapacity;

  const std::uint8_t* Data() const { return bytes_; }
  std::uint8_t* Data() { return bytes_; }
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  bool Full() const { return size_ == kCapacity; }

  // Where more bytes go, and how many fit there; Grew() counts them in.
  std::uint8_t* End() { return bytes_ + size_; }
  std::size_t Room() const { return kCapacity - size_; }
  void Grew(std::size_t count) { size_ += std::min(count, Room()); }

  // Appends as much of `bytes` as fits; how much that was.
  std::size_t Append(const std::uint8_t* bytes, std::size_t count) {
    const std::size_t taken = std::min(count, Room());
    std::memcpy(End(), bytes, taken);
    size_ += taken;
    return taken;
  }
  void Push(std::uint8_t byte) {
    if (size_ < kCapacity) bytes_[size_++] = byte;
  }
  // Drops the first `count` bytes; the rest moves to the front.
  void Drop(std::size_t count) {
    count = std::min(count, size_);
    size_ -= count;
    std::memmove(bytes_, bytes_ + count, size_);
  }
  // Moves up to `room` bytes from the front to `out`; how many.
  std::size_t TakeInto(std::uint8_t* out, std::size_t room) {
    const std::size_t taken = std::min(room, size_);
    std::memcpy(out, bytes_, taken);
    Drop(taken);
    return taken;
  }
  void Clear() { size_ = 0; }

 private:
  std::uint8_t bytes_[kCapacity];
  std::size_t size_ = 0;
};

}  // namespace platform::terminal
