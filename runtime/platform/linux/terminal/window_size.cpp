/*
 * Asks the terminal driver by ioctl; a failure or a zero in either dimension replaces both
 * numbers.
 */
#include "runtime/platform/linux/terminal/window_size.h"

#include <sys/ioctl.h>

namespace platform::terminal {

Point QueryWindowSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return {80, 25};
  }
  return {size.ws_col, size.ws_row};
}

}  // namespace platform::terminal
