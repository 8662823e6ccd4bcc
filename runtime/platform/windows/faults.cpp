// Processor faults on Windows: the process's unhandled-exception filter
// turns an exception that nothing else handled into the error number of its
// kind and hands it to the error stop with the registers at the fault. A
// stack overflow is taken first, by a vectored handler (under Wine the
// unhandled-exception filter of an overflowed stack is never reached, and
// nothing in the program could handle one anyway), and its error stop runs
// on a thread of its own: the overflowed stack has no room left for it.
// Ctrl-C and Ctrl-Break keep the system's default, which ends the process at
// once: the console layer changes no console mode, so nothing needs giving
// back.
#include <windows.h>

#include <cstdint>

#include "runtime/platform/process.h"
#include "runtime/platform/windows/program_stack.h"

namespace platform {

namespace {

FaultRoutine faultRoutine = nullptr;

// Stack that the handler of a stack overflow may still use.
constexpr ULONG kStackKeptForOverflow = 64 * 1024;
constexpr std::uintptr_t kPage = 4096;  // the x64 page

std::uint16_t FaultNumber(DWORD code) {
  switch (code) {
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return 200;
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return 201;
    case EXCEPTION_STACK_OVERFLOW: return 202;
    case EXCEPTION_FLT_OVERFLOW: return 205;
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_FLT_DENORMAL_OPERAND: return 206;
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_STACK_CHECK: return 207;
    case EXCEPTION_INT_OVERFLOW: return 215;
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ILLEGAL_INSTRUCTION: return 216;
    case EXCEPTION_PRIV_INSTRUCTION: return 218;
    default:
      // The top two bits of an exception code are its severity; 3 is error.
      return (code & 0xC0000000u) == 0xC0000000u ? 217 : 255;
  }
}

PVOID overflowHandler = nullptr;

[[noreturn]] void Stop(const EXCEPTION_POINTERS& exception) {
  const CONTEXT& context = *exception.ContextRecord;
  faultRoutine(FaultNumber(exception.ExceptionRecord->ExceptionCode),
               StackFrame{reinterpret_cast<const void*>(context.Rip),
                          reinterpret_cast<const void*>(context.Rbp),
                          reinterpret_cast<const void*>(context.Rsp)});
  ExitProcess(255);  // the fault routine never returns
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) { Stop(*exception); }

// Room for the error stop of a stack overflow.
constexpr SIZE_T kOverflowStopStack = 256 * 1024;

DWORD WINAPI StopAfterOverflow(void* exception) {
  Stop(*static_cast<const EXCEPTION_POINTERS*>(exception));
}

LONG WINAPI OnStackOverflow(EXCEPTION_POINTERS* exception) {
  if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  // The stopping thread ends the process; this one waits for that.
  const HANDLE stopper = CreateThread(nullptr, kOverflowStopStack, StopAfterOverflow, exception,
                                      STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (stopper != nullptr) WaitForSingleObject(stopper, INFINITE);
  ExitProcess(202);
}

// Windows commits a thread's stack as it grows, through a guard page below
// the committed part, and raises the overflow while the kept room is still
// there (SetThreadStackGuarantee). Wine commits the whole stack at the start,
// with its one guard page just above the last page: the overflow then comes
// with less than a page left, often too little even to hand the exception to
// a handler, and the thread ends without a word. A guard page of our own just
// above the kept room, where the stack is committed already, starts Wine's
// growth there, so the overflow comes with the room kept. On Windows that page
// is only reserved yet, and is left alone.
void GuardKeptRoom() {
  ULONG_PTR low = 0, high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  // From the bottom: the last page, the kept room, then the guard page.
  void* const page = reinterpret_cast<void*>(low + kPage + kStackKeptForOverflow + kPage);
  MEMORY_BASIC_INFORMATION info;
  if (VirtualQuery(page, &info, sizeof info) == sizeof info && info.State == MEM_COMMIT &&
      (info.Protect & PAGE_GUARD) == 0) {
    DWORD previous;
    VirtualProtect(page, kPage, info.Protect | PAGE_GUARD, &previous);
  }
}

}  // namespace

void InstallFaultHandler(FaultRoutine onFault, void (*)()) {
  faultRoutine = onFault;
  windows::RememberProgramStack();
  ULONG kept = kStackKeptForOverflow;
  SetThreadStackGuarantee(&kept);
  GuardKeptRoom();
  SetUnhandledExceptionFilter(OnUnhandledException);
  overflowHandler = AddVectoredExceptionHandler(1, OnStackOverflow);
}

void RemoveFaultHandler() {
  SetUnhandledExceptionFilter(nullptr);
  if (overflowHandler != nullptr) RemoveVectoredExceptionHandler(overflowHandler);
  overflowHandler = nullptr;
}

}  // namespace platform
