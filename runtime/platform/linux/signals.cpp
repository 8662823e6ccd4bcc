#include "runtime/platform/linux/signals.h"

namespace platform {

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

volatile sig_atomic_t endingBySignal = 0;

}  // namespace

// One call where the action was the default (the usual case at start-up):
// the handler goes in and the old action comes back; an ignored signal is
// ignored again at once.
void HandleSignal(int signal, SignalHandler handler, int flags, const sigset_t* mask) {
  struct sigaction action {}, before {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  if (mask != nullptr) {
    action.sa_mask = *mask;
  } else {
    sigemptyset(&action.sa_mask);
  }
  if (sigaction(signal, &action, &before) != 0 || before.sa_handler != SIG_IGN) return;
  sigaction(signal, &before, nullptr);
}

void HandleFaultSignal(int signal, SignalInfoHandler handler, int flags) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = flags | SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void SetSignalAction(int signal, SignalHandler action) {
  struct sigaction set {};
  set.sa_handler = action;
  sigemptyset(&set.sa_mask);
  sigaction(signal, &set, nullptr);
}

void TakeDefaultAction(int signal) {
  struct sigaction handler {};
  sigaction(signal, nullptr, &handler);
  SetSignalAction(signal, SIG_DFL);
  sigset_t only, old;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, &old);
  raise(signal);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  sigaction(signal, &handler, nullptr);
}

void NoteEndingBySignal() { endingBySignal = 1; }

bool EndingBySignal() { return endingBySignal != 0; }

sigset_t AllButFaults() {
  sigset_t all;
  sigfillset(&all);
  for (int fault : kFaultSignals) sigdelset(&all, fault);
  return all;
}

}  // namespace platform
