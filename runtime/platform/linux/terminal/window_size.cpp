#include "runtime/platform/linux/terminal/window_size.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/platform/linux/descriptors.h"

namespace platform::terminal {

namespace {

volatile sig_atomic_t sizeChanged = 0;
int wakePipe[2] = {-1, -1};

void OnWindowChange(int) {
  const int savedErrno = errno;
  sizeChanged = 1;
  if (wakePipe[1] >= 0) {
    const char wake = 0;
    [[maybe_unused]] const ssize_t ignored = write(wakePipe[1], &wake, 1);
  }
  errno = savedErrno;
}

}  // namespace

Point QueryWindowSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return {80, 25};
  }
  return {size.ws_col, size.ws_row};
}

int WatchWindowSize() {
  if (wakePipe[0] >= 0) return wakePipe[0];
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakePipe[0] = AboveStandardHandles(wakePipe[0], true);
    wakePipe[1] = AboveStandardHandles(wakePipe[1], true);
  }
  if (wakePipe[0] < 0 || wakePipe[1] < 0) wakePipe[0] = wakePipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = OnWindowChange;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
  return wakePipe[0];
}

bool WindowSizeChanged() {
  if (!sizeChanged) return false;
  sizeChanged = 0;
  char drain[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], drain, sizeof drain) > 0) {
  }
  return true;
}

}  // namespace platform::terminal
