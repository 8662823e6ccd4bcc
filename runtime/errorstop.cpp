#include "runtime/errorstop.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

#include "runtime/backtrace.h"
#include "runtime/console.h"
#include "runtime/faults.h"
#include "runtime/textfile.h"

namespace rt {

thread_local std::uint16_t InOutRes = 0;

namespace {

// Caller lines after which the walk stops: a terminal shows a short trace,
// a file or pipe gets it (almost) whole.
constexpr int kCallerLinesOnDevice = 8;
constexpr int kCallerLinesInAnyCase = 256;

struct ErrorState {
  std::uint16_t number = 0;
  const void* place = nullptr;
  const void* frame = nullptr;
  AddressKind placeKind = AddressKind::AfterCall;
  std::uint8_t exitCode = 0;
};
ErrorState error;

const void* mainSequenceFrame = nullptr;
std::atomic<bool> exitStarted{false};

// The one list of what to give back to the platform on the way out.
constexpr int kMaxRestores = 8;
RestoreRoutine restores[kMaxRestores];
std::atomic<int> restoreCount{0};

// A call frame as the frame-pointer chain lays it out: the link to the
// caller's frame, then the address at which the caller resumes.
struct Frame {
  const Frame* link;
  const void* returnAddress;
};

// Reads a frame without faulting on a broken chain: the kernel copies it or
// refuses.
bool ReadFrame(const void* at, Frame& frame) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return false;
  const bool ok = write(pipeEnds[1], at, sizeof frame) == static_cast<ssize_t>(sizeof frame) &&
                  read(pipeEnds[0], &frame, sizeof frame) == static_cast<ssize_t>(sizeof frame);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  return ok;
}

void WriteMessageLine(std::string_view line) {
  WriteText(PlainOutput(), line);
  EndLine(PlainOutput());
}

void WriteBacktraceLine(const void* address, AddressKind kind) {
  char line[512];
  const std::size_t length = FormatBacktraceLine(address, kind, line, sizeof line);
  WriteMessageLine({line, length});
}

void WriteFirstLine() {
  char line[64] = "Runtime error ";
  std::size_t length = std::strlen(line);
  char digits[8];
  int count = 0;
  unsigned value = error.number;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) line[length++] = digits[--count];
  std::memcpy(line + length, " at $", 5);
  length += 5;
  const std::uint32_t shown = ShownAddress(error.place);
  for (int shift = 28; shift >= 0; shift -= 4) {
    line[length++] = "0123456789ABCDEF"[(shown >> shift) & 0xF];
  }
  WriteMessageLine({line, length});
}

// From the error frame outward: one line for each frame's return address,
// until the main sequence's frame, a frame without a caller, a link that does
// not lead outward, or the line limit.
void WriteCallerLines() {
  const bool toDevice = platform::GetFileType(TheStandardHandles().output) == platform::FileType::Char;
  const int limit = toDevice ? kCallerLinesOnDevice : kCallerLinesInAnyCase;
  const void* at = error.frame;
  for (int written = 0; at != nullptr;) {
    Frame frame;
    if (!ReadFrame(at, frame) || frame.returnAddress == nullptr) return;
    WriteBacktraceLine(frame.returnAddress, AddressKind::AfterCall);
    ++written;
    if (at == mainSequenceFrame || written > limit) return;
    if (frame.link <= at) return;
    at = frame.link;
  }
}

void WriteErrorMessage() {
  WriteFirstLine();
  WriteBacktraceLine(error.place, error.placeKind);
  WriteCallerLines();
  WriteMessageLine("");
}

// Writes out what waits in an output channel; skipped while a failure is pending.
void FlushChannel(TextFile& f) {
  if (InOutRes != 0 || f.mode != kModeOutput) return;
  f.transferHook(f);
}

[[noreturn]] void RunExitSequence();

[[noreturn]] void ErrorStopAt(std::uint16_t number, const void* place, const void* frame) {
  if (exitStarted.exchange(true)) _exit(error.exitCode);  // a fault while ending
  error.number = number;
  error.place = place;
  error.frame = frame;
  error.exitCode = ExitCodeFor(number);
  RunExitSequence();
}

[[noreturn]] void RunExitSequence() {
  RunExitRestores();
  if (error.place != nullptr) WriteErrorMessage();
  FlushChannel(ConsoleOutput());
  FlushChannel(StandardError());
  FlushChannel(PlainOutput());
  RemoveFaultHandler();
  _exit(error.exitCode);
}

}  // namespace

void AtExitRestore(RestoreRoutine routine) {
  const int slot = restoreCount.load();
  if (slot >= kMaxRestores) return;
  restores[slot] = routine;
  restoreCount.store(slot + 1);
}

void RunExitRestores() {
  // Each routine is taken off the list before it runs, so a signal that
  // arrives meanwhile does not run it twice.
  for (int slot = restoreCount.load(); slot > 0; slot = restoreCount.load()) {
    if (restoreCount.compare_exchange_strong(slot, slot - 1)) restores[slot - 1]();
  }
}

std::uint8_t ExitCodeFor(std::uint16_t errorNumber) {
  return static_cast<std::uint8_t>(errorNumber % 256);
}

void StartErrorStops(const void* mainFrame) {
  mainSequenceFrame = mainFrame;
  InstallFaultHandler();
  StartStandardChannels();
}

void ErrorStopAtFault(std::uint16_t number, const void* place, const void* frame) {
  error.placeKind = AddressKind::Exact;
  ErrorStopAt(number, place, frame);
}

void ErrorStop(std::uint16_t number) {
  const auto* own = static_cast<const Frame*>(__builtin_frame_address(0));
  ErrorStopAt(number, __builtin_return_address(0), own->link);
}

void EndProgram() {
  if (exitStarted.exchange(true)) _exit(error.exitCode);
  RunExitSequence();
}

}  // namespace rt
