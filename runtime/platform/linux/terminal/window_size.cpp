#include "runtime/platform/linux/terminal/window_size.h"

#include <signal.h>
#include <sys/ioctl.h>

#include "runtime/platform/linux/terminal/signal_wake.h"

namespace platform::terminal {

namespace {

SignalWake sizeWake;

void OnWindowChange(int) { sizeWake.Note(); }

}  // namespace

Point QueryWindowSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return {80, 25};
  }
  return {size.ws_col, size.ws_row};
}

int WatchWindowSize() {
  const int wake = sizeWake.Open();
  struct sigaction action {};
  action.sa_handler = OnWindowChange;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
  return wake;
}

bool WindowSizeChanged() { return sizeWake.Take(); }

}  // namespace platform::terminal
