// The signal set-up every part of the Linux platform shares: one way to
// install a handler (never over an action the caller chose to ignore), to
// put an action back, to hold the signals off while a way out runs, and to
// retry a call that a signal interrupted.
#pragma once

#include <signal.h>

#include <cerrno>

namespace platform {

using SignalHandler = void (*)(int);
using SignalInfoHandler = void (*)(int, siginfo_t*, void*);

// Installs `handler` for `signal` with `flags`, blocking `mask` (or nothing)
// while it runs. Only over the default action: a signal that the caller
// ignores (nohup, a background job of a shell without job control) stays
// ignored. Call it with the signals held (SignalsHeld): an ignored signal
// has our handler for a moment.
void HandleSignal(int signal, SignalHandler handler, int flags, const sigset_t* mask = nullptr);
// The same with siginfo, installed whatever the action was (processor faults).
void HandleFaultSignal(int signal, SignalInfoHandler handler, int flags);
// Sets the default action (SIG_DFL) or ignores the signal (SIG_IGN).
void SetSignalAction(int signal, SignalHandler action);

// From within the handler of `signal` (where it is blocked): its default
// action, now. A stop stops here, and once the process goes on the
// handler is put back and `signal` blocked again; a signal that ends the
// process ends it here.
void TakeDefaultAction(int signal);

// Whether a terminating signal's way out runs (from its handler on): what
// the main code changes with the signals not held (a transcript's row) is
// not the way out's to touch, and nothing may wait there without a bound.
bool EndingBySignal();
// Marks that way out as begun (the terminating signal's handler, first).
void NoteEndingBySignal();

// The routine that gives back what the run-time changed, run by the
// handler of a terminating signal (InstallFaultHandler hands it on).
void SetTerminateRoutine(void (*routine)());
// Catches every signal whose default action ends the process, so that its
// handler runs that routine and then ends the process by the signal;
// called once, with the signals held, before the first change that a way
// out must undo.
void CatchTerminatingSignals();

// Every signal but the processor faults: what a way out holds off while it
// gives the terminal back, so that a second signal waits for the first.
sigset_t AllButFaults();

// Holds every signal but the processor faults off for its lifetime.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t all = AllButFaults();
    sigprocmask(SIG_BLOCK, &all, &old_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// Calls `call` again while it fails with EINTR; its last result.
template <typename Call>
auto RetryInterrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (!(result < 0 && errno == EINTR)) return result;
  }
}

}  // namespace platform
