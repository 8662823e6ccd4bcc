/*
 * Helper commands run in a forked child whose standard output comes back through a pipe, read to
 * its end before the child is reaped. Waiting is polling against a steady clock, so a change of
 * the system time moves no deadline. Files are read in binary, leaving CR LF as it stands.
 */
#include "tests/support/linux/command.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace test_support {

CommandResult RunCommand(const std::vector<std::string>& argv, int inputFd) {
  int out[2];
  if (pipe(out) != 0) return {-1, ""};
  const pid_t child = fork();
  if (child == 0) {
    const int input = inputFd >= 0 ? inputFd : open("/dev/null", O_RDONLY);
    dup2(input, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails; _exit keeps the child from running the parent's exit
    // handlers or flushing its copied stdio buffers.
    _exit(127);
  }
  // While the parent held this end open, the read below would never see end of file.
  close(out[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0) output.append(buffer, static_cast<std::size_t>(got));
    if (got < 0 && errno != EINTR) break;
  }
  close(out[0]);
  int status = -1;
  waitpid(child, &status, 0);
  return {status, output};
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (condition()) return true;
    // Tested after the condition, so even a timeout of 0 checks once.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    const timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

}  // namespace test_support
