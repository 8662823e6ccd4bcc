// The console's queue of input events, oldest first, of fixed size. The
// console stops decoding while it is full, so the bytes wait in the terminal.
#pragma once

#include <array>
#include <cstddef>

#include "runtime/platform/console.h"

namespace platform::terminal {

class EventQueue {
 public:
  static constexpr std::size_t kCapacity = 256;

  bool Empty() const { return count_ == 0; }
  bool Full() const { return count_ == kCapacity; }
  void Push(const InputEvent& event) {
    if (count_ == kCapacity) return;
    events_[(first_ + count_) % kCapacity] = event;
    ++count_;
  }
  bool Pop(InputEvent& event) {
    if (count_ == 0) return false;
    event = events_[first_];
    first_ = (first_ + 1) % kCapacity;
    --count_;
    return true;
  }

 private:
  std::array<InputEvent, kCapacity> events_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

}  // namespace platform::terminal
