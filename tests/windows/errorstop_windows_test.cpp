// The stack overflow on Windows: the overflow must come while the room kept
// for its error stop is still there, whatever the system commits of the
// stack beforehand (Wine commits it whole, with its one guard page at the
// bottom).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/platform/process.h"

namespace {

[[noreturn]] void NeverCalled(std::uint16_t, const platform::StackFrame&) { ExitProcess(99); }

// The highest guard page below `at` on this thread's stack, which the stack
// meets first as it grows down: where the overflow comes. 0 when none is.
std::uintptr_t GuardBelow(std::uintptr_t at, std::uintptr_t low) {
  MEMORY_BASIC_INFORMATION info;
  while (at > low && VirtualQuery(reinterpret_cast<void*>(at), &info, sizeof info) == sizeof info) {
    const auto base = reinterpret_cast<std::uintptr_t>(info.BaseAddress);
    if (info.State == MEM_COMMIT && (info.Protect & PAGE_GUARD) != 0) return base;
    at = base - 1;
  }
  return 0;
}

TEST(WindowsStackOverflow, ComesWithTheKeptRoomLeft) {
  platform::InstallFaultHandler(NeverCalled, nullptr);
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  int here = 0;
  const std::uintptr_t guard = GuardBelow(reinterpret_cast<std::uintptr_t>(&here), low);
  platform::RemoveFaultHandler();
  ASSERT_NE(guard, 0u) << "no guard page below the stack in use";
  // The room the overflow's handler may use (64 KiB) lies below the guard.
  EXPECT_GE(guard - low, 64u * 1024u);
}

}  // namespace
