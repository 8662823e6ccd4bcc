// Processor faults on Linux: a fault signal (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE) becomes the error number of its kind and goes to the error stop
// with the registers at the fault. The routine for the signals that end the
// process from outside is handed on to terminating_signals.cpp.
#include <signal.h>
#include <ucontext.h>

#include <cstdint>

#include "runtime/platform/linux/signals.h"
#include "runtime/platform/process.h"

namespace platform {
namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

// A fault this close to the stack pointer is the stack running out.
constexpr std::uintptr_t kStackOverflowReach = 64 * 1024;

// The handler runs here, so that a stack overflow still has room for it and
// for reading the debug information.
alignas(16) unsigned char alternateStack[512 * 1024];

FaultRoutine faultRoutine = nullptr;

const void* InstructionPointer(const ucontext_t& context) {
#if defined(__x86_64__)
  return reinterpret_cast<const void*>(context.uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return reinterpret_cast<const void*>(context.uc_mcontext.pc);
#else
  (void)context;
  return nullptr;
#endif
}

const void* FramePointer(const ucontext_t& context) {
#if defined(__x86_64__)
  return reinterpret_cast<const void*>(context.uc_mcontext.gregs[REG_RBP]);
#elif defined(__aarch64__)
  return reinterpret_cast<const void*>(context.uc_mcontext.regs[29]);
#else
  (void)context;
  return nullptr;
#endif
}

const void* StackPointer(const ucontext_t& context) {
#if defined(__x86_64__)
  return reinterpret_cast<const void*>(context.uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
  return reinterpret_cast<const void*>(context.uc_mcontext.sp);
#else
  (void)context;
  return nullptr;
#endif
}

// The error number of a fault, from the signal and its code.
std::uint16_t FaultNumber(int signal, int code, const void* faultAddress,
                          const void* stackPointer) {
  switch (signal) {
    case SIGFPE:
      switch (code) {
        case FPE_INTDIV:
        case FPE_FLTDIV: return 200;
        case FPE_FLTOVF: return 205;
        case FPE_FLTUND: return 206;
        case FPE_FLTRES:
        case FPE_FLTINV:
        case FPE_FLTSUB: return 207;
        case FPE_INTOVF: return 215;
        default: return 217;
      }
    case SIGSEGV: {
      const auto address = reinterpret_cast<std::uintptr_t>(faultAddress);
      const auto stack = reinterpret_cast<std::uintptr_t>(stackPointer);
      const std::uintptr_t distance = address > stack ? address - stack : stack - address;
      return distance < kStackOverflowReach ? 202 : 216;
    }
    case SIGILL: return code == ILL_PRVOPC || code == ILL_PRVREG ? 218 : 216;
    case SIGBUS: return 217;
    default: return 255;
  }
}

void OnFault(int signal, siginfo_t* info, void* contextPointer) {
  const auto& context = *static_cast<const ucontext_t*>(contextPointer);
  const std::uint16_t number =
      FaultNumber(signal, info->si_code, info->si_addr, StackPointer(context));
  const void* frame = FramePointer(context);
  faultRoutine(number, StackFrame{InstructionPointer(context), frame, frame});
}

}  // namespace

void InstallFaultHandler(FaultRoutine onFault, void (*onTerminate)()) {
  faultRoutine = onFault;
  SetTerminateRoutine(onTerminate);

  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);

  for (int signal : kFaultSignals) HandleFaultSignal(signal, OnFault, SA_ONSTACK | SA_NODEFER);
}

// One call for the four: a fault signal that a fault raises while it is
// blocked takes its default action (the kernel unblocks it), which is what
// a removed handler leaves.
void RemoveFaultHandler() {
  sigset_t faults;
  sigemptyset(&faults);
  for (int signal : kFaultSignals) sigaddset(&faults, signal);
  sigprocmask(SIG_BLOCK, &faults, nullptr);
}

}  // namespace platform
