// The signals whose default action ends the process (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, the real-time signals, ...): caught
// from the terminal's first change on, each gives back what the run-time
// changed and then ends the process by that signal. Before that change
// there is nothing to give back, and the default action is left to them.
#include <signal.h>

#include "runtime/platform/linux/signals.h"

namespace platform {
namespace {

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

void (*terminateRoutine)() = nullptr;

// Gives back the terminal and the like, then ends by the same signal. Every
// other signal waits meanwhile, so a second one cannot cut the giving back
// short, and the end is by the first: it is let through alone.
void OnTerminatingSignal(int signal) {
  NoteEndingBySignal();
  if (terminateRoutine != nullptr) terminateRoutine();
  TakeDefaultAction(signal);
}

}  // namespace

void SetTerminateRoutine(void (*routine)()) { terminateRoutine = routine; }

// Only over the default action: what the caller ignores stays ignored.
void CatchTerminatingSignals() {
  const sigset_t others = AllButFaults();
  for (int signal : kTerminatingSignals) {
    HandleSignal(signal, OnTerminatingSignal, SA_RESETHAND, &others);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    HandleSignal(signal, OnTerminatingSignal, SA_RESETHAND, &others);
  }
}

}  // namespace platform
