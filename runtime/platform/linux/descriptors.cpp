#include "runtime/platform/linux/descriptors.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "runtime/platform/linux/clock.h"
#include "runtime/platform/linux/signals.h"

namespace platform {

int AboveStandardHandles(int fd, bool closeOnExec) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = fcntl(fd, closeOnExec ? F_DUPFD_CLOEXEC : F_DUPFD, 3);
  const int savedErrno = errno;
  close(fd);
  errno = savedErrno;
  return moved;
}

namespace {

// Waits until `fd` has room or the deadline has passed; false at the
// deadline. A stopped terminal may say it has room and take nothing: with
// a deadline, it is asked again every few milliseconds.
bool WaitForRoom(int fd, std::int64_t deadlineMs) {
  int waitMs = -1;
  if (deadlineMs != kNoDeadline) {
    const std::int64_t remaining = deadlineMs - NowMs();
    if (remaining <= 0) return false;
    waitMs = static_cast<int>(std::min<std::int64_t>(remaining, 5));
  }
  pollfd room{fd, POLLOUT, 0};
  poll(&room, 1, waitMs);
  return true;
}

}  // namespace

bool WriteAll(int fd, const void* bytes, std::size_t size, std::size_t* written,
              std::int64_t deadlineMs, FileWaits waits) {
  const auto* from = static_cast<const char*>(bytes);
  const bool blockingWithDeadline = deadlineMs != kNoDeadline && waits == FileWaits::Yes;
  std::size_t done = 0;
  bool ok = true;
  while (done < size) {
    if (blockingWithDeadline) {
      pollfd room{fd, POLLOUT, 0};
      if (RetryInterrupted([&] { return poll(&room, 1, 0); }) <= 0) {
        if (!WaitForRoom(fd, deadlineMs)) {
          errno = ETIMEDOUT;
          ok = false;
          break;
        }
        continue;
      }
    }
    const std::size_t part = blockingWithDeadline ? 1 : size - done;
    const ssize_t count = RetryInterrupted([&] { return write(fd, from + done, part); });
    if (count > 0) {
      done += static_cast<std::size_t>(count);
    } else if (count == 0) {
      errno = 0;
      ok = false;
      break;
    } else if (errno != EAGAIN) {
      ok = false;
      break;
    } else if (!WaitForRoom(fd, deadlineMs)) {
      errno = ETIMEDOUT;
      ok = false;
      break;
    }
  }
  if (written != nullptr) *written = done;
  return ok;
}

}  // namespace platform
