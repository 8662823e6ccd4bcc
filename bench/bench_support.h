// What the benchmarks of the whole program share: the example run's files,
// a folder of its own for them, the clock, medians, verdicts and a random
// order of rounds, and a program on a pseudo-terminal of its own, typed at
// and read, with the time of its exec.
#pragma once

#include <dirent.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

inline constexpr char kExample[] = "3 5\r\n2 3\r\n3 4\r\n4 5\r\n";  // adat.txt
inline constexpr char kResult[] = "2\r\n2 1 \r\n7\r\n";             // eredm.txt afterwards

inline double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

inline const char* Verdict(bool met) { return met ? "PASS" : "MISS"; }

// Runs each of `runs` `rounds` times, interleaved, in an order drawn at
// random each round: what the machine does meanwhile, and what a run
// leaves to the next (the kernel's work after a process has ended goes on
// into the next start), falls on all alike. Each run is one program: two
// bundled as one would always follow each other.
inline void Interleaved(int rounds, std::vector<std::function<void()>> runs) {
  std::mt19937 random{std::random_device{}()};
  for (int i = 0; i < rounds; ++i) {
    std::shuffle(runs.begin(), runs.end(), random);
    for (const std::function<void()>& run : runs) run();
  }
}

// The monotonic clock's time at the last exec that StartOnTerminal made,
// taken in the child just before it (a page shared with the children).
inline double& ExecMs() {
  static double* shared = static_cast<double*>(
      mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  return *shared;
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// A folder of its own with the example data file; it goes, with all that
// the runs left in it, at the end.
class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/porlanka-bench-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
    std::ofstream(Path("adat.txt"), std::ios::binary) << kExample;
  }
  ~Folder() {
    if (DIR* folder = opendir(path_.c_str())) {
      while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] != '.') unlink(Path(entry->d_name).c_str());
      }
      closedir(folder);
    }
    rmdir(path_.c_str());
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  std::string Path(const char* name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Starts `path` in `folder` on a new 80 x 25 pseudo-terminal, its
// controlling terminal and all its standard handles; `beforeExec` runs in
// the child first; `arguments` (path first), where given, are its command
// line, `path` looked up in PATH. The child's pid (-1 when the terminal could
// not be had); `master` gets the terminal's other side; ExecMs() the time of
// the exec.
inline pid_t StartOnTerminal(const char* path, const Folder& folder, int& master,
                             void (*beforeExec)() = nullptr, char* const* arguments = nullptr) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    close(master);
    close(slave);
    if (chdir(folder.path().c_str()) != 0) _exit(127);
    if (beforeExec != nullptr) beforeExec();
    ExecMs() = NowMs();
    if (arguments != nullptr) {
      execvp(path, arguments);
    } else {
      execl(path, path, static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  close(slave);
  return child;
}

// The child that the watchdog ends when it does not end by itself.
inline volatile pid_t watched = -1;
inline void OnWatchdog(int) {
  if (watched > 0) kill(watched, SIGKILL);
}

// A program on a new 80 x 25 pseudo-terminal (its controlling terminal and
// all its standard handles) that answers no query; what it writes is read,
// and the time when each byte came is kept.
class Terminal {
 public:
  static constexpr int kQuietMs = 40;  // no more bytes for so long: the program waits

  Terminal(const char* path, const Folder& folder, void (*beforeExec)() = nullptr,
           char* const* arguments = nullptr)
      : child_(StartOnTerminal(path, folder, master_, beforeExec, arguments)) {}
  ~Terminal() {
    if (child_ > 0 && !ended_) {
      kill(-child_, SIGKILL);  // the session it leads (strace and its program)
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  const std::string& Output() const { return output_; }
  pid_t Child() const { return child_; }
  // When the byte at `at` of the output came (the read that brought it).
  double CameMs(std::size_t at) const {
    const auto read = std::upper_bound(reads_.begin(), reads_.end(), at,
                                       [](std::size_t a, const Read& r) { return a < r.end; });
    return read == reads_.end() ? -1 : read->ms;
  }

  // Reads until `text` has come after `from`, then until nothing more comes
  // for `quietMs`; false when the text does not come within 5 s.
  bool WaitFor(const std::string& text, std::size_t from, int quietMs = kQuietMs) {
    return ReadUntil([&] { return output_.find(text, from) != std::string::npos; }, quietMs);
  }
  // Reads until something comes, then until nothing more does for `quietMs`.
  bool WaitForMore(int quietMs) {
    const std::size_t before = output_.size();
    return ReadUntil([&] { return output_.size() > before; }, quietMs);
  }

  // Types `keys`; the time it did.
  double Type(const std::string& keys) const {
    const double now = NowMs();
    [[maybe_unused]] const ssize_t written = write(master_, keys.data(), keys.size());
    return now;
  }
  // Types each key after the echo of the one before; the bytes each cost.
  std::vector<std::size_t> TypeEchoed(const std::string& keys, int quietMs) {
    std::vector<std::size_t> costs;
    for (char key : keys) {
      const std::size_t before = output_.size();
      Type(std::string(1, key));
      WaitForMore(quietMs);
      costs.push_back(output_.size() - before);
    }
    return costs;
  }
  // Types `key` and reads until its echo's first byte; the time between,
  // negative when nothing comes within 5 s.
  double TimeToEcho(char key) {
    const std::size_t before = output_.size();
    const double typed = Type(std::string(1, key));
    if (!ReadUntil([&] { return output_.size() > before; }, 0)) return -1;
    return CameMs(before) - typed;
  }

  // Types `key` and waits for the end; the time from the key to the end,
  // negative when it does not end well (a watchdog kills it after 5 s).
  double EndAfter(const std::string& key) {
    watched = child_;
    signal(SIGALRM, OnWatchdog);
    alarm(5);
    const double start = Type(key);
    int status = 0;
    const bool waited = waitpid(child_, &status, 0) == child_;
    const double ms = NowMs() - start;
    alarm(0);
    ended_ = waited;
    return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
  }

 private:
  struct Read {
    std::size_t end;  // the output's size after it
    double ms;
  };

  bool ReadUntil(const std::function<bool()>& done, int quietMs) {
    const double deadline = NowMs() + 5000;
    while (!done()) {
      if (NowMs() > deadline) return false;
      ReadChunk(100);
    }
    while (quietMs > 0 && ReadChunk(quietMs)) {
    }
    return true;
  }

  bool ReadChunk(int timeoutMs) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) <= 0) return false;
    char bytes[8192];
    const ssize_t got = read(master_, bytes, sizeof bytes);
    if (got <= 0) return false;
    output_.append(bytes, static_cast<std::size_t>(got));
    reads_.push_back({output_.size(), NowMs()});
    return true;
  }

  int master_ = -1;
  pid_t child_ = -1;
  bool ended_ = false;
  std::string output_;
  std::vector<Read> reads_;
};

}  // namespace bench
