#include "tests/support/linux/open_elsewhere.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

// The child opens the file, says so through a pipe that closes at its exec,
// and becomes `sleep` with the descriptor still open.
OpenElsewhere::OpenElsewhere(const std::string& path, int flags) {
  int ready[2];
  EXPECT_EQ(pipe2(ready, O_CLOEXEC), 0);
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    const char opened = open(path.c_str(), flags) >= 0 ? 'y' : 'n';
    [[maybe_unused]] const ssize_t ignored = write(ready[1], &opened, 1);
    execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ready[1]);
  char opened = 'n';
  EXPECT_EQ(read(ready[0], &opened, 1), 1);
  EXPECT_EQ(opened, 'y') << path;
  close(ready[0]);
}

OpenElsewhere::~OpenElsewhere() {
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

}  // namespace test_support
