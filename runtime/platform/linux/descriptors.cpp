#include "runtime/platform/linux/descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int AboveStandardHandles(int fd, bool closeOnExec) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = fcntl(fd, closeOnExec ? F_DUPFD_CLOEXEC : F_DUPFD, 3);
  const int savedErrno = errno;
  close(fd);
  errno = savedErrno;
  return moved;
}

}  // namespace platform
