// Child processes on Linux: fork and exec, with pipes or a pseudo-terminal.
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace test_support {
namespace {

// The pointers borrow the strings of `argv`, which must outlive them; the closing null is where
// execv stops.
std::vector<char*> ArgvPointers(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return text;  // end, or EIO once the terminal's last user has gone
    }
  }
}

// Reaps the child and fills one field: an exit with 3 sets exitCode to 3, a death by SIGKILL sets
// signal to 9.
void WaitFor(pid_t pid, ChildResult& result) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

}  // namespace

ChildResult RunWithPipes(const std::vector<std::string>& argv, const std::string& input) {
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    execv(argv[0].c_str(), ArgvPointers(argv).data());
    _exit(127);
  }
  // The parent must drop its copy of the child's output end, or ReadAll would never see the end of
  // the output.
  close(in[0]);
  close(out[1]);
  // A child that ends without reading its input would otherwise kill the test process on the
  // write. The setting stays for the whole process.
  std::signal(SIGPIPE, SIG_IGN);
  if (!input.empty()) {
    [[maybe_unused]] ssize_t ignored = write(in[1], input.data(), input.size());
  }
  // This is the end of input for the child; a program that reads to the end waits for it.
  close(in[1]);
  ChildResult result;
  result.output = ReadAll(out[0]);
  close(out[0]);
  WaitFor(pid, result);
  return result;
}

ChildResult RunWithoutTerminal(const std::vector<std::string>& argv, const std::string& input,
                               OutputEnd output, const std::string& dir) {
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
  // Written before the fork, while this process still holds the read end, so the input has to fit
  // into the pipe's buffer: nobody reads it yet.
  if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    throw std::runtime_error("input larger than a pipe holds");
  }
  close(in[1]);
  // Closed before the fork, so that no reader exists from the child's first write on, whatever the
  // timing.
  if (output == OutputEnd::ReaderGone) close(out[0]);
  const pid_t pid = fork();
  if (pid == 0) {
    // A new session has no controlling terminal, so the program cannot reach the test's own
    // through /dev/tty.
    setsid();
    // An ignored signal stays ignored across exec, and RunWithPipes may have set that in this
    // process.
    std::signal(SIGPIPE, SIG_DFL);
    // Comes before execv, so a relative argv[0] is looked up from `dir`.
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    dup2(in[0], 0);
    close(in[0]);
    if (output == OutputEnd::Closed) {
      close(1);
    } else {
      dup2(out[1], 1);
    }
    close(out[1]);
    if (output != OutputEnd::ReaderGone) close(out[0]);
    execv(argv[0].c_str(), ArgvPointers(argv).data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  ChildResult result;
  if (output == OutputEnd::Gathered) result.output = ReadAll(out[0]);
  if (output != OutputEnd::ReaderGone) close(out[0]);
  WaitFor(pid, result);
  return result;
}

ChildResult RunOnTerminal(const std::vector<std::string>& argv, int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("forkpty");
  if (pid == 0) {
    execv(argv[0].c_str(), ArgvPointers(argv).data());
    _exit(127);
  }
  ChildResult result;
  // Reads to the end before reaping: a child blocked on a full terminal could not exit while the
  // parent only waited for it.
  result.output = ReadAll(master);
  close(master);
  WaitFor(pid, result);
  return result;
}

}  // namespace test_support
