// The process under the error stop: the last-chance handler for processor
// faults, the walk along the chain of calls, what the build knows of a code
// address, and the end of the process. The error stop's message and its
// rules live above this (errorstop.cpp, backtrace.cpp); only how the platform
// catches faults, steps from a routine to its caller and names code differ.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// A routine active on the stack.
struct StackFrame {
  const void* code = nullptr;   // where it stands: the fault, the place after a call
  const void* frame = nullptr;  // its frame pointer, which names the call frame
  const void* stack = nullptr;  // its place on the stack; callers lie further out
};

// The frame of the routine that calls this, standing at the place after
// the call.
[[gnu::noinline]] StackFrame ThisFrame();
// The frame of the caller of the routine that calls this: what
// CallerOf(ThisFrame()) gives, read as it stands (both are active), so
// without the care a walk over frames of unknown state needs.
[[gnu::noinline]] StackFrame CallerFrame();

// Steps out from `routine` to its caller: `caller.code` becomes the address
// at which the caller resumes. False when the frame cannot be read or holds
// no return address; the walk then ends.
bool CallerOf(const StackFrame& routine, StackFrame& caller);

// --- Faults -----------------------------------------------------------------

// Called with the error number of the fault's kind and the frame active at
// the faulting instruction (its code is that instruction). Never returns.
using FaultRoutine = void (*)(std::uint16_t number, const StackFrame& at);

// Makes `onFault` the handler of processor faults that nothing else handles,
// and `onTerminate` the routine run before the process is ended from outside
// (on Linux the terminating signals; the Windows console needs nothing given
// back, so the platform's default stays there).
void InstallFaultHandler(FaultRoutine onFault, void (*onTerminate)());
void RemoveFaultHandler();

// --- What the build knows of code -------------------------------------------

// The routine (its linkage name), source file and line of a code address;
// nullptr and 0 where nothing is known.
struct CodePlace {
  const char* routine = nullptr;
  const char* file = nullptr;
  int line = 0;
};

// Looks up the instruction at `address`. False for code outside the program's
// own routines (the platform's start-up code, libraries) or when the build's
// debug information cannot be had.
bool LookUpCode(const void* address, CodePlace& place);

// The number shown for a code address: its offset from the start of the
// module that holds it, cut to 32 bits, the same from run to run.
std::uint32_t ModuleOffset(const void* address);

// --- The end ----------------------------------------------------------------

// Ends the process at once with `code`; nothing more of the program runs.
[[noreturn]] void EndProcess(std::uint8_t code);

}  // namespace platform
