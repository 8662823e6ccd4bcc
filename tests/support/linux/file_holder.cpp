// A child process that holds the file with flock until the parent lets go.
#include "tests/support/file_holder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

// `release` carries no bytes: the parent closing its write end is what tells the child to exit.
struct FileHolder::Process {
  int release[2];
  pid_t pid;
};

FileHolder::FileHolder(const std::string& path) : process_(std::make_unique<Process>()) {
  int ready[2];
  EXPECT_EQ(pipe(ready), 0);
  EXPECT_EQ(pipe(process_->release), 0);
  process_->pid = fork();
  if (process_->pid == 0) {
    close(ready[0]);
    // With its own copy open, the child's read of `release` would never end.
    close(process_->release[1]);
    const int fd = open(path.c_str(), O_RDONLY);
    // Blocks until the lock is granted; a failed open gives -1, so flock fails and 'n' is sent.
    const char locked = flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    [[maybe_unused]] ssize_t ignored = write(ready[1], &locked, 1);
    char byte;
    ignored = read(process_->release[0], &byte, 1);
    _exit(0);
  }
  close(ready[1]);
  close(process_->release[0]);
  char locked = 'n';
  EXPECT_EQ(read(ready[0], &locked, 1), 1);
  EXPECT_EQ(locked, 'y');
  close(ready[0]);
}

FileHolder::~FileHolder() {
  // Must precede waitpid; the child's exit then drops the lock.
  close(process_->release[1]);
  waitpid(process_->pid, nullptr, 0);
}

}  // namespace test_support
