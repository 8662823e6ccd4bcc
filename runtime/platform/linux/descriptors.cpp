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
  // close may overwrite errno, which must still tell why fcntl failed.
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

// One write as write() does; `byteWhenRoom`: of one byte, and only where
// the file has room now (EAGAIN else), so that a blocking file never waits.
ssize_t WriteSome(int fd, const char* bytes, std::size_t size, bool byteWhenRoom) {
  if (byteWhenRoom) {
    pollfd room{fd, POLLOUT, 0};
    if (RetryInterrupted([&] { return poll(&room, 1, 0); }) <= 0) {
      errno = EAGAIN;
      return -1;
    }
    size = 1;
  }
  return RetryInterrupted([&] { return write(fd, bytes, size); });
}

}  // namespace

bool WriteAll(int fd, const void* bytes, std::size_t size, std::size_t* written,
              std::int64_t deadlineMs, FileWaits waits) {
  const auto* from = static_cast<const char*>(bytes);
  const bool byteWhenRoom = deadlineMs != kNoDeadline && waits == FileWaits::Yes;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t count = WriteSome(fd, from + done, size - done, byteWhenRoom);
    if (count > 0) {
      done += static_cast<std::size_t>(count);
      continue;
    }
    if (count < 0 && errno == EAGAIN) {
      if (WaitForRoom(fd, deadlineMs)) continue;
      errno = ETIMEDOUT;
    } else if (count == 0) {
      errno = 0;
    }
    break;
  }
  if (written != nullptr) *written = done;
  return done == size;
}

}  // namespace platform
