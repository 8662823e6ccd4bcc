// The chain of calls on 64-bit Windows. GCC's frame pointer there need not
// point at the saved one (in a large frame it stands inside the locals), so
// the walk follows the unwind information that every routine carries for
// the system's exception handling: RtlLookupFunctionEntry and
// RtlVirtualUnwind step from a routine to its caller as the system does.
// A frame is only stepped from while its stack pointer lies on the
// program's stack, so a broken chain ends the walk instead of faulting.
#include <windows.h>

#include "runtime/platform/process.h"
#include "runtime/platform/windows/program_stack.h"

namespace platform {

namespace windows {

namespace {
ULONG_PTR stackLow = 0;
ULONG_PTR stackHigh = 0;
}  // namespace

void RememberProgramStack() { GetCurrentThreadStackLimits(&stackLow, &stackHigh); }

bool OnProgramStack(DWORD64 address) {
  if (stackHigh == 0) RememberProgramStack();
  return address >= stackLow && address + sizeof(DWORD64) <= stackHigh;
}

}  // namespace windows

namespace {

StackFrame FrameOf(const CONTEXT& context) {
  return StackFrame{reinterpret_cast<const void*>(context.Rip),
                    reinterpret_cast<const void*>(context.Rbp),
                    reinterpret_cast<const void*>(context.Rsp)};
}

// Unwinds `context` by one routine; false when that cannot be done safely.
bool StepOut(CONTEXT& context) {
  if (!windows::OnProgramStack(context.Rsp)) return false;
  DWORD64 imageBase = 0;
  PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
  if (function == nullptr) {
    // A leaf routine: the return address is on top of the stack.
    context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
    context.Rsp += sizeof(DWORD64);
  } else {
    PVOID handlerData = nullptr;
    DWORD64 establisherFrame = 0;
    RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context,
                     &handlerData, &establisherFrame, nullptr);
  }
  return context.Rip != 0;
}

}  // namespace

StackFrame ThisFrame() {
  CONTEXT context;
  RtlCaptureContext(&context);
  // The context stands in this routine; one step out is the caller.
  if (!StepOut(context)) return StackFrame{};
  return FrameOf(context);
}

StackFrame CallerFrame() {
  CONTEXT context;
  RtlCaptureContext(&context);
  if (!StepOut(context) || !StepOut(context)) return StackFrame{};
  return FrameOf(context);
}

bool CallerOf(const StackFrame& routine, StackFrame& caller) {
  if (routine.code == nullptr) return false;
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
  context.Rip = reinterpret_cast<DWORD64>(routine.code);
  context.Rbp = reinterpret_cast<DWORD64>(routine.frame);
  context.Rsp = reinterpret_cast<DWORD64>(routine.stack);
  if (!StepOut(context)) return false;
  caller = FrameOf(context);
  return true;
}

void EndProcess(std::uint8_t code) { ExitProcess(code); }

}  // namespace platform
