// Provisional error stop: the full message with its backtrace comes with the
// backtrace-line builder.
#include "runtime/errorstop.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace rt {

thread_local std::uint16_t InOutRes = 0;

namespace {
constexpr int kMaxRestores = 8;
RestoreRoutine restores[kMaxRestores];
int restoreCount = 0;
}  // namespace

void AtExitRestore(RestoreRoutine routine) {
  if (restoreCount < kMaxRestores) restores[restoreCount++] = routine;
}

void RunExitRestores() {
  while (restoreCount > 0) restores[--restoreCount]();
}

std::uint8_t ExitCodeFor(std::uint16_t errorNumber) {
  return static_cast<std::uint8_t>(errorNumber % 256);
}

void StartErrorStops(const void*) {}

void ErrorStopAt(std::uint16_t number, const void* place, const void*) {
  RunExitRestores();
  std::printf("Runtime error %u at $%08lX\r\n\r\n", number,
              static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(place)) & 0xFFFFFFFFul);
  std::fflush(stdout);
  _exit(ExitCodeFor(number));
}

void ErrorStop(std::uint16_t number) {
  ErrorStopAt(number, __builtin_return_address(0), __builtin_frame_address(0));
}

void EndProgram() {
  RunExitRestores();
  _exit(0);
}

}  // namespace rt
