// Processor faults and the terminating signals on Linux. A fault signal
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE) becomes the error number of its kind and
// goes to the error stop with the registers at the fault; every other signal
// whose default action ends the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1, SIGALRM, the real-time signals, ...) gives back what the run-time
// changed on the terminal and then ends the process by that signal; those
// are caught from the terminal's first change on: before it there is
// nothing to give back.
#include <signal.h>
#include <ucontext.h>

#include <cstdint>

#include "runtime/platform/linux/signals.h"
#include "runtime/platform/process.h"

namespace platform {
namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr int kTerminatingSignals[] = {
    SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
    SIGXCPU, SIGPROF, SIGVTALRM, SIGIO,   SIGSYS,  SIGTRAP, SIGABRT,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// A fault this close to the stack pointer is the stack running out.
constexpr std::uintptr_t kStackOverflowReach = 64 * 1024;

// The handler runs here, so that a stack overflow still has room for it and
// for reading the debug information.
alignas(16) unsigned char alternateStack[512 * 1024];

FaultRoutine faultRoutine = nullptr;
void (*terminateRoutine)() = nullptr;
bool terminatingCaught = false;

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

// Gives back the terminal and the like, then ends by the same signal. Every
// other signal waits meanwhile, so a second one cannot cut the giving back
// short, and the end is by the first: it is let through alone.
void OnTerminatingSignal(int signal) {
  NoteEndingBySignal();
  if (terminateRoutine != nullptr) terminateRoutine();
  TakeDefaultAction(signal);
}

}  // namespace

void InstallFaultHandler(FaultRoutine onFault, void (*onTerminate)()) {
  faultRoutine = onFault;
  terminateRoutine = onTerminate;

  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);

  for (int signal : kFaultSignals) HandleFaultSignal(signal, OnFault, SA_ONSTACK | SA_NODEFER);
}

// Only over the default action: what the caller ignores stays ignored.
// Once; until then a terminating signal ends the process as it would
// without us, which is right while nothing of ours is to be given back.
void CatchTerminatingSignals() {
  if (terminatingCaught) return;
  terminatingCaught = true;
  const SignalsHeld held;
  const sigset_t others = AllButFaults();
  for (int signal : kTerminatingSignals) {
    HandleSignal(signal, OnTerminatingSignal, SA_RESETHAND, &others);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    HandleSignal(signal, OnTerminatingSignal, SA_RESETHAND, &others);
  }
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
