/*
 * Keeps the program's own descriptors clear of 0 to 2 and pushes whole buffers through write,
 * leaving failure reasons in errno.
 */
#include "runtime/platform/linux/descriptors.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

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

bool WriteAll(int fd, const void* bytes, std::size_t size, std::size_t* written) {
  const auto* from = static_cast<const char*>(bytes);
  std::size_t done = 0;
  bool ok = true;
  while (done < size) {
    const ssize_t count = write(fd, from + done, size - done);
    if (count > 0) {
      done += static_cast<std::size_t>(count);
    } else if (count == 0) {
      // A write returning 0 sets no errno, so a stale value would pass for the cause.
      errno = 0;
      ok = false;
      break;
    } else if (errno == EAGAIN) {
      pollfd room{fd, POLLOUT, 0};
      // The result can be ignored: after an interrupted wait the next write decides.
      poll(&room, 1, -1);
    } else if (errno != EINTR) {
      ok = false;
      break;
    }
  }
  if (written != nullptr) *written = done;
  return ok;
}

}  // namespace platform
