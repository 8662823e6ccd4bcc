/*
 * Carries a signal from handler to ordinary code: Note() sets a flag and, once Open() has
 * succeeded, writes a byte that keeps the read end readable until Take() drains it.
 */
#include "runtime/platform/linux/terminal/signal_wake.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/platform/linux/descriptors.h"

namespace platform::terminal {

int SignalWake::Open() {
  if (pipe_[0] >= 0) return pipe_[0];
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  const int readEnd = AboveStandardHandles(ends[0], true);
  const int writeEnd = AboveStandardHandles(ends[1], true);
  if (readEnd < 0 || writeEnd < 0) {
    if (readEnd >= 0) close(readEnd);
    if (writeEnd >= 0) close(writeEnd);
    return -1;
  }
  pipe_[1] = writeEnd;
  pipe_[0] = readEnd;
  return readEnd;
}

void SignalWake::Note() {
  const int savedErrno = errno;
  noted_ = 1;
  if (pipe_[1] >= 0) {
    const char wake = 0;
    // A full pipe fails here instead of blocking the handler; the bytes already waiting still wake
    // poll().
    [[maybe_unused]] const ssize_t ignored = write(pipe_[1], &wake, 1);
  }
  errno = savedErrno;
}

bool SignalWake::Take() {
  if (!noted_) return false;
  // Cleared before draining, so a signal arriving meanwhile stays noted for the next call.
  noted_ = 0;
  char drain[64];
  // 70 waiting bytes take reads of 64 and 6; the next fails, ending the loop.
  while (pipe_[0] >= 0 && read(pipe_[0], drain, sizeof drain) > 0) {
  }
  return true;
}

}  // namespace platform::terminal
