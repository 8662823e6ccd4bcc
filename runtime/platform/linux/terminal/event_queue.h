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
    slots_[(first_ + count_) % kCapacity].event = event;
    ++count_;
  }
  bool Pop(InputEvent& event) {
    if (count_ == 0) return false;
    event = slots_[first_].event;
    first_ = (first_ + 1) % kCapacity;
    --count_;
    return true;
  }

 private:
  // A slot holds an event once one is pushed there: the queue is not
  // filled when it is made, so that its pages are touched only as events
  // come (the console's start touches as few as it can).
  union Slot {
    Slot() {}
    InputEvent event;
  };

  std::size_t first_ = 0;
  std::size_t count_ = 0;
  std::array<Slot, kCapacity> slots_;
};

}  // namespace platform::terminal
