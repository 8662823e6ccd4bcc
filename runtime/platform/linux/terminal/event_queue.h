// The console's queue of input events, oldest first, of fixed size: when it
// is full, new events are dropped (a user far ahead of the program).
#pragma once

#include <array>
#include <cstddef>

#include "runtime/platform/console.h"

namespace platform::terminal {

class EventQueue {
 public:
  static constexpr std::size_t kCapacity = 256;

  bool Empty() const { return count_ == 0; }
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
