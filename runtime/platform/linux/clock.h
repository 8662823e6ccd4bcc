// The monotonic clock, for the waits of the platform: milliseconds for the
// short waits on the terminal and the deadlines of bounded writes,
// nanoseconds for the console's pauses, which end on time.
#pragma once

#include <sys/prctl.h>
#include <time.h>

#include <cstdint>

#include "runtime/platform/linux/signals.h"

namespace platform {

constexpr std::int64_t kNsPerMs = 1000000;
constexpr std::int64_t kNsPerSecond = 1000000000;

inline std::int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

inline std::int64_t NowMs() { return NowNs() / kNsPerMs; }

inline timespec TimespecOf(std::int64_t ns) {
  return {static_cast<time_t>(ns / kNsPerSecond), static_cast<long>(ns % kNsPerSecond)};
}

// Sleeps until the monotonic clock reaches `deadlineNs`, signals or not.
// The kernel may end a sleep up to the thread's timer slack late (50 us by
// default, to bunch wake-ups); a pause is to end on time, so the slack is
// the least from the first pause on (the console's other waits are as
// short and as rare, and gain from it as well).
inline void SleepUntil(std::int64_t deadlineNs) {
  prctl(PR_SET_TIMERSLACK, 1UL);
  const timespec until = TimespecOf(deadlineNs);
  RetryInterrupted([&] {
    errno = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
    return errno == 0 ? 0 : -1;
  });
}

}  // namespace platform
