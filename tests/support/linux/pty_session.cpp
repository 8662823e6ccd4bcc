/*
 * Plays the terminal for a child process: the test holds the master side, the child gets the slave
 * as its controlling terminal. What the child writes gathers in output_ whenever Drain runs, and
 * the waiting methods call it each round so that a full terminal does not block the child. The
 * parent keeps the slave open too, which lets it read and change the terminal's modes from
 * outside. status_ stays -1 until WaitForExit has reaped the child.
 */
#include "tests/support/linux/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/linux/command.h"

namespace test_support {

PtySession::PtySession(int cols, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols);
  size.ws_row = static_cast<unsigned short>(rows);
  openpty(&master_, &slave_, nullptr, nullptr, &size);
  // Drain reads until nothing is left, and only a non-blocking master lets that last read return.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

PtySession::~PtySession() {
  // A child already reaped must not be signalled: its process number may belong to another process
  // by now.
  if (child_ > 0 && status_ == -1) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  close(master_);
  close(slave_);
}

void PtySession::Start(const std::vector<std::string>& argv) {
  // Taken before the fork, while the child cannot have changed them yet.
  modesAsFound_ = Modes();
  child_ = fork();
  if (child_ == 0) {
    // Only a session leader without a terminal can take one, so this must precede TIOCSCTTY.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    dup2(slave_, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
}

void PtySession::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EAGAIN) {
      Drain();  // the terminal's input queue is full: let the program go on
      pollfd writable{master_, POLLOUT, 0};
      poll(&writable, 1, 10);
    } else if (written < 0 && errno != EINTR) {
      return;
    }
  }
}

void PtySession::Drain() {
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(master_, buffer, sizeof buffer);
    // Also ends the loop after HangUp, when master_ is -1 and the read fails.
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

void PtySession::SetModes(const std::string& modes) const {
  std::string settings = modes;
  if (!settings.empty() && settings.back() == '\n') settings.pop_back();
  RunCommand({"stty", settings}, slave_);
}

int PtySession::PendingInput() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  termios raw = modes;
  // In canonical mode FIONREAD counts finished lines only: "abc" without Enter would give 0, here
  // it gives 3.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  tcsetattr(slave_, TCSANOW, &raw);
  int waiting = -1;
  ioctl(slave_, FIONREAD, &waiting);
  tcsetattr(slave_, TCSANOW, &modes);
  return waiting;
}

void PtySession::FreezeOutput(bool frozen) const { tcflow(slave_, frozen ? TCOOFF : TCOON); }

void PtySession::StallOutput() const {
  // A fresh open has file flags of its own, so O_NONBLOCK does not reach the description the child
  // shares through slave_.
  const int filler = open(ptsname(master_), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (filler < 0) return;
  const std::string dots(4096, '.');
  while (write(filler, dots.data(), dots.size()) > 0) {
  }
  close(filler);
}

bool PtySession::SharedFileNonBlocking() const {
  return (fcntl(slave_, F_GETFL) & O_NONBLOCK) != 0;
}

void PtySession::Signal(int signal) const { kill(child_, signal); }

void PtySession::HangUp() {
  Drain();
  close(master_);
  master_ = -1;
}

int PtySession::WaitForExit(int timeoutMs) {
  WaitUntil(
      [&] {
        Drain();
        int status;
        rusage usage{};
        if (wait4(child_, &status, WNOHANG, &usage) == child_) {
          status_ = status;
          // User plus system time in milliseconds: 1 s and 250000 µs give 1250.
          cpuMs_ = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
        }
        return status_ != -1;
      },
      timeoutMs);
  // Picks up what the child wrote between the last round's drain and its end.
  Drain();
  return status_;
}

}  // namespace test_support
