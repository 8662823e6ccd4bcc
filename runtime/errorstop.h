// The error stop and the end of the program: the two checks,
// the exit sequence, the fault handler and the one list of what to give back
// to the platform on every way out.
#pragma once

#include <cstdint>

#include "runtime/io_result.h"

namespace rt {

struct TextFile;

// Stops with `number`; the place is the code after the call of this routine
// in the routine that called it, the frame is that routine's frame.
// Never returns. Kept out of line so that the stop has a frame of its own.
[[noreturn, gnu::noinline, gnu::cold]] void ErrorStop(std::uint16_t number);

// The range check: the value at 32-bit width must lie in low..high, or the
// program stops with 201 at the place of the check. One comparison and one
// branch on the success path; the caller goes on with the value.
[[gnu::always_inline]] inline std::int32_t CheckRange(std::int32_t value, std::int32_t low,
                                                      std::int32_t high) {
  if (value < low || value > high) [[unlikely]] {
    ErrorStop(201);
  }
  return value;
}

// The I/O check: a pending I/O result becomes an error stop with that number.
[[gnu::always_inline]] inline void CheckIo() {
  if (InOutRes != 0) [[unlikely]] {
    const std::uint16_t code = InOutRes;
    InOutRes = 0;
    ErrorStop(code);
  }
}

// The normal end: the exit sequence with exit code 0 and no message.
[[noreturn]] void EndProgram();

// What must be given back to the platform (terminal modes, keyboard protocol)
// before the process ends, in whatever way it ends: the normal end, an error
// stop, a fault, or a terminating signal. The routine must be safe to run in a
// signal handler, and must give back at most once however often it runs
// (a signal may come while it runs). The last registered runs first.
using RestoreRoutine = void (*)();
void AtExitRestore(RestoreRoutine routine);

// Runs every registered restore routine now (last first). Safe in a
// signal handler.
void RunExitRestores();

// The console layer's output channel, handed over by the console layer at
// its start: the exit sequence writes out what waits in it before the
// standard channels.
void AtExitFlush(TextFile& consoleOutput);

// Start-up, steps 1 and 2 of the run-time layer: the fault handler, then the
// core (standard handles and channels, I/O result 0) and the backtrace-line
// builder. `mainFrame` is the frame of the main sequence: the backtrace walk
// ends after it. The console layer starts after this (console.h).
void StartErrorStops(const void* mainFrame);

// The exit code that the process ends with (0, or the error number mod 256).
constexpr std::uint8_t ExitCodeFor(std::uint16_t errorNumber) {
  return static_cast<std::uint8_t>(errorNumber % 256);
}

}  // namespace rt
