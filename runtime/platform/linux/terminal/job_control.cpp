#include "runtime/platform/linux/terminal/job_control.h"

#include <signal.h>

#include <cerrno>

#include "runtime/platform/linux/terminal/signal_wake.h"
#include "runtime/platform/linux/terminal/tty_modes.h"

namespace platform::terminal {

namespace {

constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

SignalWake continueWake;

void OnContinue(int) { continueWake.Note(); }

// Gives the terminal back, then stops by the same signal at its default
// action; once continued (or when the kernel drops the stop, as it does for
// an orphaned process group) the console takes the terminal again.
void OnStop(int signal) {
  const int savedErrno = errno;
  SuspendTerminal();
  struct sigaction byDefault {}, ours {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, &ours);
  sigset_t only, old;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, &old);
  raise(signal);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  sigaction(signal, &ours, nullptr);
  errno = savedErrno;
  continueWake.Note();
}

}  // namespace

int WatchJobControl() {
  const int wake = continueWake.Open();
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  stop.sa_flags = SA_RESTART;
  sigemptyset(&stop.sa_mask);
  for (int signal : kStopSignals) sigaddset(&stop.sa_mask, signal);
  for (int signal : kStopSignals) sigaction(signal, &stop, nullptr);

  struct sigaction resume {};
  resume.sa_handler = OnContinue;
  resume.sa_flags = SA_RESTART;
  sigemptyset(&resume.sa_mask);
  sigaction(SIGCONT, &resume, nullptr);
  return wake;
}

bool Continued() { return continueWake.Take(); }

}  // namespace platform::terminal
