#include "runtime/platform/linux/terminal/job_control.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/platform/linux/terminal/tty_modes.h"

namespace platform::terminal {

namespace {

constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

volatile sig_atomic_t continued = 0;
int wakePipe[2] = {-1, -1};

void NoteContinued() {
  continued = 1;
  if (wakePipe[1] >= 0) {
    const char wake = 0;
    [[maybe_unused]] const ssize_t ignored = write(wakePipe[1], &wake, 1);
  }
}

void OnContinue(int) {
  const int savedErrno = errno;
  NoteContinued();
  errno = savedErrno;
}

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
  NoteContinued();
  errno = savedErrno;
}

// A descriptor of the pipe above the standard handles, close-on-exec.
int AboveStandardHandles(int fd) {
  if (fd > 2) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  close(fd);
  return moved;
}

}  // namespace

int WatchJobControl() {
  if (wakePipe[0] >= 0) return wakePipe[0];
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakePipe[0] = AboveStandardHandles(ends[0]);
    wakePipe[1] = AboveStandardHandles(ends[1]);
  }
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
  return wakePipe[0];
}

bool Continued() {
  if (!continued) return false;
  continued = 0;
  char drain[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], drain, sizeof drain) > 0) {
  }
  return true;
}

}  // namespace platform::terminal
