// What the benchmarks of the whole program share: the example run's files,
// a folder of its own for them, the clock, medians and verdicts, and the
// start of a program on a pseudo-terminal of its own.
#pragma once

#include <dirent.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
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
// not be had); `master` gets the terminal's other side.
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

}  // namespace bench
