// The whole program's costs, each against a baseline run side by side with
// it in the same folder:
//   run     the example run in line mode (the keys piped, no terminal)
//           against a minimal C program that does the same file reads and
//           writes and the same 100 ms pause: the medians of the wall times;
//   memory  the peak memory (max RSS) of that run against /bin/true;
//   prompt  the time from start to the first prompt on a terminal (a
//           pseudo-terminal that answers nothing), less the page's 100 ms
//           pause, against a minimal C program that writes the same prompt
//           to the same terminal after the same pause, less the pause too
//           (what the system adds to a pause counts on both sides, as in
//           the run): the medians;
//   calls   the system calls made on that terminal until the prompt is
//           written (its write included), counted by strace, against the
//           same minimal C program (the loader's calls are the same in both);
//           and the system calls a key typed at the prompt costs, each key
//           after the echo of the one before, against the least a key
//           costs (its read and its echo).
//
//   program_bench [run] [memory] [prompt] [calls]      (all four by default)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace {

using bench::Folder;
using bench::Median;
using bench::NowMs;
using bench::ReadWholeFile;
using bench::Verdict;

const char* const kProgram = PORLANKA_BINARY;
const char* const kMinimalRun = MINIMAL_RUN;
const char* const kMinimalPrompt = MINIMAL_PROMPT;
const char* const kMinimalPausedPrompt = MINIMAL_PAUSED_PROMPT;

constexpr double kRunGoal = 1.5;      // at most this many times the minimal run
constexpr double kMemoryGoalMiB = 4;  // at most this much more than /bin/true
constexpr double kPromptGoal = 1.1;   // at most this many times the minimal paused prompt
constexpr int kCallsGoal = 89;        // at most this many more than the minimal prompt (the pause
                                      // makes 2 more when its last millisecond is slept)
constexpr int kLeastCallsPerKey = 2;  // the read and the echo's write
constexpr int kKeyCallsGoal = 1;      // at most this many more a key: the wait for it
constexpr int kTypedKeys = 20;
constexpr double kPauseMs = 100;      // the reading page's pause before its prompt
constexpr int kRuns = 15;
constexpr int kPrompts = 31;

const char kKeys[] = "adat.txt\n\neredm.txt\n\n";  // name, key, name, key
const char kPrompt[] = "Adatf\xC3\xA1jl-n\xC3\xA9v:";  // as the terminal gets it, in UTF-8

struct Ended {
  double ms = 0;      // from the fork to the end
  long maxRssKiB = 0;
  bool ok = false;    // exit code 0 (and, for a run, the right result file)
};

// Runs `path` in `folder` with no controlling terminal (a session of its own),
// the keys on a pipe as its standard input and its standard output a file.
Ended RunPiped(const char* path, const Folder& folder) {
  unlink(folder.Path("eredm.txt").c_str());
  int keys[2];
  if (pipe(keys) != 0) return {};
  [[maybe_unused]] const ssize_t queued = write(keys[1], kKeys, sizeof kKeys - 1);
  close(keys[1]);
  const double start = NowMs();
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    if (chdir(folder.path().c_str()) != 0) _exit(127);
    const int transcript = open("transcript.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(keys[0], STDIN_FILENO);
    dup2(transcript, STDOUT_FILENO);
    close(keys[0]);
    close(transcript);
    execl(path, path, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(keys[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  Ended ended;
  ended.ms = NowMs() - start;
  ended.maxRssKiB = usage.ru_maxrss;
  ended.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return ended;
}

bool WroteTheResult(const Folder& folder) {
  return ReadWholeFile(folder.Path("eredm.txt")) == bench::kResult;
}

void MeasureRun(const Folder& folder) {
  RunPiped(kProgram, folder);  // warm the caches for both
  RunPiped(kMinimalRun, folder);
  std::vector<double> program, minimal;
  bool ok = true;
  for (int i = 0; i < kRuns; ++i) {
    const Ended mine = RunPiped(kProgram, folder);
    ok = ok && mine.ok && WroteTheResult(folder);
    program.push_back(mine.ms);
    const Ended least = RunPiped(kMinimalRun, folder);
    ok = ok && least.ok && WroteTheResult(folder);
    minimal.push_back(least.ms);
  }
  const double ratio = Median(program) / Median(minimal);
  std::printf("whole run in line mode: %.1f ms = %.2f x minimal C %.1f ms (goal %.2f x) %s%s\n",
              Median(program), ratio, Median(minimal), kRunGoal, Verdict(ok && ratio <= kRunGoal),
              ok ? "" : " (a run did not end well)");
}

void MeasureMemory(const Folder& folder) {
  long program = 0, baseline = 0;
  bool ok = true;
  for (int i = 0; i < 3; ++i) {
    const Ended mine = RunPiped(kProgram, folder);
    ok = ok && mine.ok && WroteTheResult(folder);
    program = std::max(program, mine.maxRssKiB);
    baseline = std::max(baseline, RunPiped("/bin/true", folder).maxRssKiB);
  }
  const double extraMiB = static_cast<double>(program - baseline) / 1024;
  std::printf(
      "peak memory of a whole run: %.2f MiB = /bin/true %.2f MiB + %.2f MiB (goal at most +%.0f MiB) "
      "%s%s\n",
      static_cast<double>(program) / 1024, static_cast<double>(baseline) / 1024, extraMiB,
      kMemoryGoalMiB, Verdict(ok && extraMiB <= kMemoryGoalMiB), ok ? "" : " (a run did not end well)");
}

// Reads the terminal's side `master` until the prompt has come; false when
// it does not come within 5 s of `start` or the terminal closes.
bool ReadUntilPrompt(int master, double start) {
  std::string written;
  while (NowMs() - start < 5000) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char bytes[4096];
    const ssize_t got = read(master, bytes, sizeof bytes);
    if (got <= 0) return false;
    written.append(bytes, static_cast<std::size_t>(got));
    if (written.find(kPrompt) != std::string::npos) return true;
  }
  return false;
}

// Starts `path` on a new 80 x 25 pseudo-terminal as its controlling terminal
// and all its standard handles; the time until the prompt has reached the
// terminal, or a negative number when it does not come within 5 s.
double TimeToPrompt(const char* path, const Folder& folder) {
  const double start = NowMs();
  int master = -1;
  const pid_t child = bench::StartOnTerminal(path, folder, master);
  if (child < 0) return -1;
  const double seen = ReadUntilPrompt(master, start) ? NowMs() - start : -1;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(master);
  return seen;
}

void MeasurePrompt(const Folder& folder) {
  TimeToPrompt(kProgram, folder);  // warm the caches for both
  TimeToPrompt(kMinimalPausedPrompt, folder);
  std::vector<double> program, minimal;
  bool ok = true;
  for (int i = 0; i < kPrompts; ++i) {
    const double mine = TimeToPrompt(kProgram, folder);
    const double least = TimeToPrompt(kMinimalPausedPrompt, folder);
    ok = ok && mine >= 0 && least >= 0;
    program.push_back(mine - kPauseMs);
    minimal.push_back(least - kPauseMs);
  }
  const double ratio = Median(program) / Median(minimal);
  std::printf(
      "time to the first prompt less the pause: %.2f ms = %.2f x minimal C with the same pause "
      "%.2f ms (goal %.2f x) %s%s\n",
      Median(program), ratio, Median(minimal), kPromptGoal, Verdict(ok && ratio <= kPromptGoal),
      ok ? "" : " (a prompt did not come)");
}

// Runs `path` under strace on a terminal until its prompt has come; the
// number of system calls up to the write of the prompt, -1 when it does not
// come within 5 s.
int CallsToPrompt(const char* path, const Folder& folder) {
  const std::string trace = folder.Path("calls.trace");
  std::string words[] = {"strace", "-qq", "-s", "256", "-o", trace, path};
  char* arguments[std::size(words) + 1] = {};
  for (std::size_t i = 0; i < std::size(words); ++i) arguments[i] = words[i].data();
  int master = -1;
  const pid_t child = bench::StartOnTerminal("strace", folder, master, nullptr, arguments);
  if (child < 0) return -1;
  const bool prompted = ReadUntilPrompt(master, NowMs());
  kill(-child, SIGKILL);  // strace and the program: the session and group it leads
  waitpid(child, nullptr, 0);
  close(master);
  if (!prompted) return -1;
  // strace writes the prompt's bytes beyond ASCII in octal: its ASCII part tells.
  std::ifstream lines(trace);
  int calls = 0;
  for (std::string line; std::getline(lines, line);) {
    ++calls;
    if (line.rfind("write(", 0) == 0 && line.find("jl-n") != std::string::npos) return calls;
  }
  return -1;
}

// Reads the terminal until `text` has come or 5 s have passed.
bool ReadUntil(int master, const std::string& text) {
  std::string written;
  const double start = NowMs();
  while (NowMs() - start < 5000) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char bytes[4096];
    const ssize_t got = read(master, bytes, sizeof bytes);
    if (got <= 0) return false;
    written.append(bytes, static_cast<std::size_t>(got));
    if (written.find(text) != std::string::npos) return true;
  }
  return false;
}

// The system calls from the read of the first key typed at the prompt to
// the read of the last, a key, each typed once the one before is echoed:
// their number over the keys between; -1 when the keys did not come back.
double CallsPerKey(const Folder& folder) {
  const std::string trace = folder.Path("keys.trace");
  std::string words[] = {"strace", "-qq", "-o", trace, kProgram};
  char* arguments[std::size(words) + 1] = {};
  for (std::size_t i = 0; i < std::size(words); ++i) arguments[i] = words[i].data();
  int master = -1;
  const pid_t child = bench::StartOnTerminal("strace", folder, master, nullptr, arguments);
  if (child < 0) return -1;
  bool echoed = ReadUntilPrompt(master, NowMs());
  for (int key = 0; key < kTypedKeys && echoed; ++key) {
    const char typed[2] = {static_cast<char>('a' + key), 0};
    echoed = write(master, typed, 1) == 1 && ReadUntil(master, typed);
  }
  kill(-child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(master);
  if (!echoed) return -1;
  std::ifstream lines(trace);
  int line = 0, first = -1, last = -1;
  // strace shows a read as read(3, "a", 4096): the first key's and the last one's.
  const std::string firstKey = ", \"a\", ";
  const std::string lastKey = std::string(", \"") + static_cast<char>('a' + kTypedKeys - 1) + "\", ";
  for (std::string text; std::getline(lines, text); ++line) {
    if (text.rfind("read(", 0) != 0) continue;
    if (text.find(firstKey) != std::string::npos) first = line;
    if (text.find(lastKey) != std::string::npos) last = line;
  }
  if (first < 0 || last <= first) return -1;
  return static_cast<double>(last - first) / (kTypedKeys - 1);
}

void MeasureCalls(const Folder& folder) {
  const int program = CallsToPrompt(kProgram, folder);
  const int minimal = CallsToPrompt(kMinimalPrompt, folder);
  const bool ok = program > 0 && minimal > 0;
  std::printf("system calls before the first prompt: %d = minimal C %d + %d (goal at most +%d) %s%s\n",
              program, minimal, program - minimal, kCallsGoal,
              Verdict(ok && program - minimal <= kCallsGoal),
              ok ? "" : " (strace did not trace the prompt)");
  const double perKey = CallsPerKey(folder);
  std::printf("system calls per key typed at the prompt: %.2f = least %d + %.2f (goal at most +%d) %s%s\n",
              perKey, kLeastCallsPerKey, perKey - kLeastCallsPerKey, kKeyCallsGoal,
              Verdict(perKey > 0 && perKey - kLeastCallsPerKey <= kKeyCallsGoal),
              perKey > 0 ? "" : " (the keys did not come back)");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> figures(argv + 1, argv + argc);
  if (figures.empty()) figures = {"run", "memory", "prompt", "calls"};
  const Folder folder;
  for (const std::string& figure : figures) {
    if (figure == "run") {
      MeasureRun(folder);
    } else if (figure == "memory") {
      MeasureMemory(folder);
    } else if (figure == "prompt") {
      MeasurePrompt(folder);
    } else if (figure == "calls") {
      MeasureCalls(folder);
    } else {
      std::fprintf(stderr, "program_bench: no figure %s (run, memory, prompt, calls)\n", figure.c_str());
      return 2;
    }
    std::fflush(stdout);
  }
  return 0;
}
