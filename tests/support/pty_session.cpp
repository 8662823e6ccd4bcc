/*
 * Runs a program on a pseudo-terminal and plays the user at its other end. Start forks the program
 * onto the slave; Type writes to the master, and Drain moves what the program wrote into output_,
 * which the output queries search or return. Waiting works by polling, with a drain in every
 * round, so the program is not held up by a full terminal. Start must come before Signal and
 * WaitForExit.
 */
#include "tests/support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/command.h"

namespace test_support {

PtySession::PtySession(int cols, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols);
  size.ws_row = static_cast<unsigned short>(rows);
  openpty(&master_, &slave_, nullptr, nullptr, &size);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

PtySession::~PtySession() {
  // A child not yet reaped is killed and waited for, so that no process or zombie outlasts the
  // test.
  if (child_ > 0 && status_ == -1) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  close(master_);
  close(slave_);
}

void PtySession::Start(const std::vector<std::string>& argv) {
  child_ = fork();
  if (child_ == 0) {
    // Must come before TIOCSCTTY, which works only for a session leader.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    // The copies made by dup2 lack close-on-exec, so the program keeps handles 0 to 2 while slave_
    // itself closes.
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    dup2(slave_, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only if execv failed. _exit skips the exit handlers and buffered output copied from
    // the test process.
    _exit(127);
  }
}

void PtySession::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written > 0) {
      // The terminal may take only part of the bytes; the rest goes in the next round.
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    }
  }
}

void PtySession::Drain() {
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(master_, buffer, sizeof buffer);
    // With a non-blocking master this is mostly EAGAIN: nothing more for now, not the end of the
    // program.
    if (got <= 0) return;
    output_.append(buffer, static_cast<std::size_t>(got));
  }
}

const std::string& PtySession::Output() {
  Drain();
  return output_;
}

bool PtySession::WaitForOutput(std::string_view text, std::size_t from, int timeoutMs) {
  return WaitUntil(
      [&] {
        Drain();
        return output_.find(text, from) != std::string::npos;
      },
      timeoutMs);
}

std::string PtySession::Modes() const { return RunCommand({"stty", "-g"}, slave_).output; }

void PtySession::Signal(int signal) const { kill(child_, signal); }

int PtySession::WaitForExit(int timeoutMs) {
  WaitUntil(
      [&] {
        Drain();
        int status;
        // waitpid gives 0 while the child runs, so status_ stays -1 and the polling goes on.
        if (waitpid(child_, &status, WNOHANG) == child_) status_ = status;
        return status_ != -1;
      },
      timeoutMs);
  // Picks up what the program wrote between the last drain and its exit.
  Drain();
  return status_;
}

}  // namespace test_support
