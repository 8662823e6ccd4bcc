// The whole program's costs, each against a baseline run side by side with
// it in the same folder (interleaved, which first drawn at random):
//   prompt  the time from the exec to the first prompt on a terminal (a
//           pseudo-terminal that answers nothing), less the page's 100 ms
//           pause, against a C program that writes the first screen's least
//           bytes after a pause slept as the program sleeps it, less the
//           pause too (bench/minimal_prompt.c); and, without a goal, against
//           the same C program without a pause: the medians;
//   run     the example run in line mode (the keys piped, no terminal) from
//           the exec to the end, less its pause, against a C program that
//           does the same file reads and writes the least way
//           (bench/minimal_run.c): the medians;
//   memory  the peak memory (max RSS) of that run against /bin/true;
//   wait    the CPU time of the program's process in a 5-second key wait at
//           the name prompt;
//   calls   the system calls of the program's process, counted by strace
//           on the terminal in the example run: to the first prompt (its
//           write included; the loader's calls are the same in both) against
//           the C prompt, those begun during the 5-second key wait, per
//           typed key at the name prompt, and from the last key to the end,
//           beside those of the C program of the result step
//           (bench/minimal_result.c).
//
//   program_bench [prompt] [run] [memory] [wait] [calls]      (all by default)
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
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
using bench::Terminal;
using bench::Verdict;

const char* const kProgram = PORLANKA_BINARY;
const char* const kMinimalRun = MINIMAL_RUN;
const char* const kMinimalPrompt = MINIMAL_PROMPT;
const char* const kMinimalPausedPrompt = MINIMAL_PAUSED_PROMPT;
const char* const kMinimalResult = MINIMAL_RESULT;

constexpr double kRunGoal = 1.5;       // at most this many times the minimal run, both less the pause
constexpr double kMemoryGoalMiB = 4;   // at most this much more than /bin/true
constexpr double kPromptGoal = 1.1;    // at most this many times the same-sleep C prompt
constexpr double kWaitGoalMs = 5;      // CPU during the key wait
constexpr int kCallsGoal = 60;         // to the prompt: at most this many more than the C prompt
constexpr int kWaitCallsGoal = 0;      // begun during the key wait: it is one wait
constexpr double kKeyCallsGoal = 3;    // per typed key
constexpr int kEndCallsGoal = 8;       // from the last key to the end
constexpr double kPauseMs = 100;       // the reading page's pause before its prompt
constexpr int kRuns = 101;
constexpr int kPrompts = 151;
constexpr int kWaitSeconds = 5;

const char kKeys[] = "adat.txt\n\neredm.txt\n\n";  // name, key, name, key
const std::string kPrompt = "Adatf\xC3\xA1jl-n\xC3\xA9v:";  // as the terminal gets it, in UTF-8

void PlainStart() {
  setenv("TERM", "xterm-256color", 1);
  setenv("LANG", "C.UTF-8", 1);
}

struct Ended {
  double ms = 0;      // from the exec to the end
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
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    if (chdir(folder.path().c_str()) != 0) _exit(127);
    const int transcript = open("transcript.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(keys[0], STDIN_FILENO);
    dup2(transcript, STDOUT_FILENO);
    close(keys[0]);
    close(transcript);
    bench::ExecMs() = NowMs();
    execl(path, path, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(keys[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  Ended ended;
  ended.ms = NowMs() - bench::ExecMs();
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
  auto run = [&](const char* path, std::vector<double>& times) {
    const Ended ended = RunPiped(path, folder);
    ok = ok && ended.ok && WroteTheResult(folder);
    times.push_back(ended.ms - kPauseMs);
  };
  bench::Interleaved(kRuns, {[&] { run(kProgram, program); }, [&] { run(kMinimalRun, minimal); }});
  const double ratio = Median(program) / Median(minimal);
  std::printf("whole run in line mode less its pause, median of %zu: %.3f ms = %.2f x minimal C "
              "%.3f ms (goal %.2f x) %s%s\n",
              program.size(), Median(program), ratio, Median(minimal), kRunGoal,
              Verdict(ok && ratio <= kRunGoal), ok ? "" : " (a run did not end well)");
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

// Starts `path` on a new 80 x 25 pseudo-terminal; the time from its exec
// until the prompt's last byte has reached the terminal, or a negative
// number when it does not come within 5 s.
double TimeToPrompt(const char* path, const Folder& folder) {
  Terminal terminal(path, folder, PlainStart);
  if (!terminal.WaitFor(kPrompt, 0, 0)) return -1;
  const std::size_t end = terminal.Output().find(kPrompt) + kPrompt.size() - 1;
  return terminal.CameMs(end) - bench::ExecMs();
}

void MeasurePrompt(const Folder& folder) {
  TimeToPrompt(kProgram, folder);  // warm the caches for all
  TimeToPrompt(kMinimalPausedPrompt, folder);
  TimeToPrompt(kMinimalPrompt, folder);
  std::vector<double> program, paused, unpaused;
  bool ok = true;
  auto time = [&](const char* path, std::vector<double>& times, double pause) {
    const double ms = TimeToPrompt(path, folder);
    ok = ok && ms >= 0;
    times.push_back(ms - pause);
  };
  bench::Interleaved(kPrompts, {[&] { time(kProgram, program, kPauseMs); },
                                [&] { time(kMinimalPausedPrompt, paused, kPauseMs); },
                                [&] { time(kMinimalPrompt, unpaused, 0); }});
  const double ratio = Median(program) / Median(paused);
  std::printf(
      "exec to the first prompt less the pause, median of %zu: %.3f ms = %.2f x minimal C with the "
      "same pause %.3f ms (goal %.2f x) %s%s\n",
      program.size(), Median(program), ratio, Median(paused), kPromptGoal,
      Verdict(ok && ratio <= kPromptGoal), ok ? "" : " (a prompt did not come)");
  std::printf("exec to the first prompt less the pause, against minimal C without a pause %.3f ms: "
              "%.2f x (no goal)\n",
              Median(unpaused), Median(program) / Median(unpaused));
}

// The CPU time of process `pid` so far.
double ProcessCpuMs(pid_t pid) {
  clockid_t clock{};
  timespec spent{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &spent) != 0) return -1;
  return static_cast<double>(spent.tv_sec) * 1000 + static_cast<double>(spent.tv_nsec) / 1e6;
}

void MeasureWait(const Folder& folder) {
  Terminal terminal(kProgram, folder, PlainStart);
  double spent = -1;
  if (terminal.WaitFor(kPrompt, 0)) {
    const double before = ProcessCpuMs(terminal.Child());
    sleep(kWaitSeconds);
    const double after = ProcessCpuMs(terminal.Child());
    if (before >= 0 && after >= 0) spent = after - before;
  }
  std::printf("CPU of the program's process in a %d s key wait: %.3f ms (goal under %.0f ms) %s\n",
              kWaitSeconds, spent, kWaitGoalMs, Verdict(spent >= 0 && spent < kWaitGoalMs));
}

double RealNowMs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A run under strace -ttt: each system call's line and the wall-clock time
// it began at.
struct Trace {
  std::vector<std::pair<double, std::string>> calls;

  explicit Trace(const std::string& path) {
    std::ifstream lines(path);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t blank = line.find(' ');
      if (blank == std::string::npos) continue;
      calls.emplace_back(std::stod(line.substr(0, blank)) * 1000, line.substr(blank + 1));
    }
  }
  // The calls begun within [from, to).
  int Between(double from, double to) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const auto& call) {
      return call.first >= from && call.first < to;
    }));
  }
  // The calls up to the write of the prompt, that write included; strace
  // writes the prompt's bytes beyond ASCII in octal: its ASCII part tells.
  int ToPrompt() const {
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].second.rfind("write(", 0) == 0 && calls[i].second.find("jl-n") != std::string::npos) {
        return static_cast<int>(i) + 1;
      }
    }
    return -1;
  }
  // Of the first `count` calls, those of the system call `name`.
  int Named(const std::string& name, int count) const {
    const std::string start = name + "(";
    return static_cast<int>(std::count_if(calls.begin(), calls.begin() + std::max(count, 0),
                                           [&](const auto& call) { return call.second.rfind(start, 0) == 0; }));
  }
};

// The command line of `path` run under strace -ttt into `tracePath`.
struct StraceCommand {
  StraceCommand(const std::string& tracePath, const char* path)
      : words{"strace", "-qq", "-ttt", "-s", "256", "-o", tracePath, path} {
    for (std::size_t i = 0; i < std::size(words); ++i) arguments[i] = words[i].data();
  }
  std::string words[8];
  char* arguments[9] = {};
};

struct Calls {
  bool ok = false;
  int toPrompt = -1, inWait = -1, atEnd = -1;
  int actionsToPrompt = -1;  // rt_sigaction among them: one a handled signal
  double perKey = -1;
};

// Runs `path` under strace on a terminal: the calls to its first screen's
// prompt `prompt`; then after a key wait of `waitSeconds` (none: 0), the
// file name `typed` key by key, each after the echo of the one before; then
// for the program the rest of the example run; then the last key and the end.
Calls TraceRun(const char* path, const std::string& prompt, int waitSeconds, const std::string& typed,
               bool example, const Folder& folder) {
  unlink(folder.Path("eredm.txt").c_str());
  const std::string tracePath = folder.Path("calls.trace");
  StraceCommand command(tracePath, path);
  Calls calls;
  double waitFrom = 0, waitTo = 0, firstKey = 0, lastKey = 0, endKey = 0;
  {
    Terminal terminal("strace", folder, PlainStart, command.arguments);
    if (!terminal.WaitFor(prompt, 0)) return calls;
    waitFrom = RealNowMs();
    if (waitSeconds > 0) sleep(static_cast<unsigned>(waitSeconds));
    waitTo = RealNowMs();
    firstKey = RealNowMs();
    for (std::size_t i = 0; i < typed.size(); ++i) {
      if (i + 1 == typed.size()) lastKey = RealNowMs();
      terminal.TypeEchoed(typed.substr(i, 1), 5);
    }
    if (example) {
      terminal.Type("\r");
      if (!terminal.WaitFor("4|  5", 0)) return calls;
      const std::size_t page2 = terminal.Output().size();
      terminal.Type("x");
      if (!terminal.WaitFor("neve:", page2)) return calls;
      terminal.Type("eredm.txt\r");
      if (!terminal.WaitFor(":7", page2)) return calls;
    } else {
      terminal.Type("\r");
      if (!terminal.WaitFor(":7", 0)) return calls;
    }
    endKey = RealNowMs();
    if (terminal.EndAfter("y") < 0) return calls;
  }
  const Trace trace(tracePath);
  calls.toPrompt = trace.ToPrompt();
  calls.actionsToPrompt = trace.Named("rt_sigaction", calls.toPrompt);
  calls.inWait = trace.Between(waitFrom, waitTo);
  calls.perKey = trace.Between(firstKey, lastKey) / static_cast<double>(typed.size() - 1);
  calls.atEnd = trace.Between(endKey, 1e300);
  calls.ok = calls.toPrompt > 0;
  return calls;
}

// The C prompt's calls to its prompt.
int CPromptCalls(const Folder& folder) {
  const std::string tracePath = folder.Path("calls.trace");
  StraceCommand command(tracePath, kMinimalPrompt);
  {
    Terminal terminal("strace", folder, PlainStart, command.arguments);
    if (!terminal.WaitFor(kPrompt, 0) || terminal.EndAfter("y") < 0) return -1;
  }
  return Trace(tracePath).ToPrompt();
}

void MeasureCalls(const Folder& folder) {
  const Calls program = TraceRun(kProgram, kPrompt, kWaitSeconds, "adat.txt", true, folder);
  const Calls minimal = TraceRun(kMinimalResult, "neve:", 0, "eredm.txt", false, folder);
  const int cPrompt = CPromptCalls(folder);
  const bool ok = program.ok && cPrompt > 0;
  std::printf("system calls to the first prompt: %d = minimal C %d + %d (goal at most +%d) %s%s\n",
              program.toPrompt, cPrompt, program.toPrompt - cPrompt, kCallsGoal,
              Verdict(ok && program.toPrompt - cPrompt <= kCallsGoal),
              ok ? "" : " (strace did not trace the prompt)");
  std::printf("  of them rt_sigaction, one a signal the program handles (the kernel takes one a call): "
              "%d; the rest %d = minimal C + %d (no goal)\n",
              program.actionsToPrompt, program.toPrompt - program.actionsToPrompt,
              program.toPrompt - program.actionsToPrompt - cPrompt);
  std::printf("system calls begun during a %d s key wait: %d (goal %d) %s\n", kWaitSeconds,
              program.inWait, kWaitCallsGoal, Verdict(program.ok && program.inWait <= kWaitCallsGoal));
  std::printf("system calls per typed key at a name prompt: %.2f, minimal C %.2f (goal at most %.0f) %s\n",
              program.perKey, minimal.perKey, kKeyCallsGoal,
              Verdict(program.ok && program.perKey <= kKeyCallsGoal));
  std::printf("system calls from the last key to the end: %d, minimal C %d (goal at most %d) %s\n",
              program.atEnd, minimal.atEnd, kEndCallsGoal,
              Verdict(program.ok && program.atEnd <= kEndCallsGoal));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> figures(argv + 1, argv + argc);
  if (figures.empty()) figures = {"prompt", "run", "memory", "wait", "calls"};
  const Folder folder;
  for (const std::string& figure : figures) {
    if (figure == "run") {
      MeasureRun(folder);
    } else if (figure == "memory") {
      MeasureMemory(folder);
    } else if (figure == "prompt") {
      MeasurePrompt(folder);
    } else if (figure == "wait") {
      MeasureWait(folder);
    } else if (figure == "calls") {
      MeasureCalls(folder);
    } else {
      std::fprintf(stderr, "program_bench: no figure %s (prompt, run, memory, wait, calls)\n",
                   figure.c_str());
      return 2;
    }
    std::fflush(stdout);
  }
  return 0;
}
