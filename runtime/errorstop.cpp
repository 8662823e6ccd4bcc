#include "runtime/errorstop.h"

#include <atomic>
#include <charconv>
#include <cstring>

#include "runtime/backtrace.h"
#include "runtime/console.h"
#include "runtime/platform/process.h"
#include "runtime/textfile.h"

namespace rt {

namespace {

// The most caller lines the walk writes: a terminal shows a short trace, a
// file or pipe gets it (almost) whole.
constexpr int kMostCallerLinesOnDevice = 9;
constexpr int kMostCallerLinesInAnyCase = 257;

struct ErrorState {
  std::uint16_t number = 0;
  const void* place = nullptr;
  platform::StackFrame frame;  // the routine in which the stop was raised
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
  length = static_cast<std::size_t>(
      std::to_chars(line + length, line + sizeof line, error.number).ptr - line);
  std::memcpy(line + length, " at $", 5);
  length += 5;
  WriteShownAddress(error.place, line + length);
  length += kShownAddressDigits;
  WriteMessageLine({line, length});
}

// From the error frame outward: one line for each frame's return address,
// until the main sequence's frame, a frame without a caller, a caller that
// does not lie further out on the stack, or the line limit.
void WriteCallerLines() {
  const bool toDevice = platform::FileTypeOf(TheStandardHandles().output) == platform::FileType::Char;
  const int limit = toDevice ? kMostCallerLinesOnDevice : kMostCallerLinesInAnyCase;
  platform::StackFrame at = error.frame;
  for (int written = 0;;) {
    platform::StackFrame caller;
    if (!platform::CallerOf(at, caller)) return;
    WriteBacktraceLine(caller.code, AddressKind::AfterCall);
    ++written;
    if (at.frame == mainSequenceFrame || written == limit) return;
    if (caller.stack <= at.stack) return;
    at = caller;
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

[[noreturn]] void ErrorStopAt(std::uint16_t number, const void* place,
                              const platform::StackFrame& frame) {
  // A fault while ending: the stop that was ending keeps its code, the
  // normal end (code 0) takes the fault's.
  if (exitStarted.exchange(true)) {
    platform::EndProcess(error.exitCode != 0 ? error.exitCode : ExitCodeFor(number));
  }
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
  platform::RemoveFaultHandler();
  platform::EndProcess(error.exitCode);
}

// A processor fault: the place is the faulting instruction itself.
void OnFault(std::uint16_t number, const platform::StackFrame& at) {
  error.placeKind = AddressKind::Exact;
  ErrorStopAt(number, at.code, at);
}

}  // namespace

void AtExitRestore(RestoreRoutine routine) {
  const int slot = restoreCount.load();
  if (slot >= kMaxRestores) return;
  restores[slot] = routine;
  restoreCount.store(slot + 1);
}

void RunExitRestores() {
  // Every routine runs on every way out and gives back only what is still
  // to be given back: a signal that comes during the normal end, or a
  // second one during the first, finds the work done or finishes it,
  // never a list emptied before the work was done.
  for (int slot = restoreCount.load(); slot > 0; --slot) restores[slot - 1]();
}

void StartErrorStops(const void* mainFrame) {
  mainSequenceFrame = mainFrame;
  platform::InstallFaultHandler(OnFault, RunExitRestores);
  StartStandardChannels();
}

// The place is the return address of this routine; the frame is that of
// its caller, the routine that made the check.
void ErrorStop(std::uint16_t number) {
  platform::StackFrame checker;
  if (!platform::CallerOf(platform::ThisFrame(), checker)) checker = platform::StackFrame{};
  ErrorStopAt(number, __builtin_return_address(0), checker);
}

void EndProgram() {
  if (exitStarted.exchange(true)) platform::EndProcess(error.exitCode);
  RunExitSequence();
}

}  // namespace rt
