// What the real program writes to its terminal, measured through a
// pseudo-terminal of 80 x 25 that answers no query, while it is typed at
// like a user would (each key after the echo of the one before), in the
// example run; each figure against its baseline, measured in the same run:
//   - the bytes of the first screen, page 1 and page 2 against the least
//     those take (bench/page_least.h), the start-up query left out of the
//     pages (it asks, it draws nothing);
//   - the bytes per echoed key at a prompt, the first key of each left out;
//   - page 1 against an ncurses program that draws the same page;
//   - the pause of Delay(100) before page 1: the program is traced at its
//     writes only (a seccomp filter stops it there and nowhere else), and the
//     pause is the time from the start of the write before it to the start
//     of the write after it (the tracer's own delays can only lengthen it);
//     against a C program's sleep of 100 ms measured the same way, which
//     shows what the system adds to any pause;
//   - the time from the last key to the end of the process, against a
//     minimal C program that ends on a key.
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/page_least.h"

namespace {

using bench::Folder;
using bench::Median;
using bench::NowMs;
using bench::ReadWholeFile;
using bench::Verdict;

const char* const kProgram = PORLANKA_BINARY;
const char* const kNcursesPage = NCURSES_PAGE;
const char* const kMinimalPause = MINIMAL_PAUSE;
const char* const kMinimalPrompt = MINIMAL_PROMPT;

constexpr double kLeastGoal = 1.035;    // at most this many times the least: a byte more shows
constexpr double kKeyGoalBytes = 2;     // per echoed key
constexpr double kNcursesGoal = 0.3;    // at most this many times ncurses' page
constexpr double kPauseGoalMs = 0.1;    // the median of Delay(100) at most this much later than a C sleep
constexpr double kExitGoalMs = 2;       // from the last key to the end
constexpr int kRuns = 20;
constexpr int kQuietMs = 40;            // no more bytes for so long: the program waits
constexpr int kEchoQuietMs = 5;

const std::string kProbe = "\x1b[?u\x1b[>c\x1b[c";  // the console's start-up query

// The child that the watchdog ends when it does not end by itself.
volatile pid_t watched = -1;
void OnWatchdog(int) {
  if (watched > 0) kill(watched, SIGKILL);
}

// In the child before its exec: a tracer is to see each write() and nothing
// else (the other system calls run untraced, at full speed).
void StopAtEachWrite() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
  prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
}

// The terminal type and locale of a usual terminal, for the ncurses page too.
void PlainStart() {
  setenv("TERM", "xterm-256color", 1);
  setenv("LANG", "C.UTF-8", 1);
}

void TracedStart() {
  PlainStart();
  StopAtEachWrite();
}

// A program on a new 80 x 25 pseudo-terminal (its controlling terminal and
// all its standard handles) that nobody answers; what it writes is read.
class Terminal {
 public:
  // `traced`: the program stops at its exec for a tracer, which is to see
  // its writes (LongestPauseBetweenWrites).
  Terminal(const char* path, const Folder& folder, bool traced = false)
      : child_(bench::StartOnTerminal(path, folder, master_, traced ? TracedStart : PlainStart)) {}
  ~Terminal() {
    if (child_ > 0 && !ended_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  const std::string& Output() const { return output_; }
  pid_t Child() const { return child_; }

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

  void Type(const std::string& keys) const {
    [[maybe_unused]] const ssize_t written = write(master_, keys.data(), keys.size());
  }
  // Types each key after the echo of the one before; the bytes each cost.
  std::vector<std::size_t> TypeEchoed(const std::string& keys) {
    std::vector<std::size_t> costs;
    for (char key : keys) {
      const std::size_t before = output_.size();
      Type(std::string(1, key));
      WaitForMore(kEchoQuietMs);
      costs.push_back(output_.size() - before);
    }
    return costs;
  }

  // Types `key` and waits for the end; the time from the key to the end,
  // negative when it does not end well (a watchdog kills it after 5 s).
  double EndAfter(const std::string& key) {
    watched = child_;
    alarm(5);
    const double start = NowMs();
    Type(key);
    int status = 0;
    const bool waited = waitpid(child_, &status, 0) == child_;
    const double ms = NowMs() - start;
    alarm(0);
    ended_ = waited;
    return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
  }

 private:
  bool ReadUntil(const std::function<bool()>& done, int quietMs) {
    const double deadline = NowMs() + 5000;
    while (!done()) {
      if (NowMs() > deadline) return false;
      ReadChunk(100);
    }
    while (ReadChunk(quietMs)) {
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
    return true;
  }

  int master_ = -1;
  pid_t child_ = -1;
  bool ended_ = false;
  std::string output_;
};

// Runs the traced program (stopped at its exec) through its first `writes`
// writes to the terminal; the longest time between the starts of two.
double LongestPauseBetweenWrites(pid_t child, int writes) {
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return -1;
  ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL);
  double longest = 0, lastWrite = -1;
  for (int seen = 0; seen < writes;) {
    if (ptrace(PTRACE_CONT, child, nullptr, nullptr) != 0) return -1;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return -1;
    if (status >> 8 != (SIGTRAP | (PTRACE_EVENT_SECCOMP << 8))) continue;
    const double now = NowMs();
    __ptrace_syscall_info info{};
    ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info);
    if (info.seccomp.args[0] != STDOUT_FILENO) continue;
    if (lastWrite >= 0) longest = std::max(longest, now - lastWrite);
    lastWrite = now;
    ++seen;
  }
  return longest;
}

std::size_t WithoutProbe(const std::string& bytes) {
  return bytes.size() - (bytes.rfind(kProbe, 0) == 0 ? kProbe.size() : 0);
}

struct ProgramRun {
  bool ok = false;
  std::size_t firstScreen = 0, page1 = 0, page2 = 0;
  std::vector<std::size_t> keyCosts;  // steady state: the first key of each prompt left out
  double exitMs = -1;
};

void AddSteadyKeys(ProgramRun& run, const std::vector<std::size_t>& costs) {
  run.keyCosts.insert(run.keyCosts.end(), costs.begin() + 1, costs.end());
}

ProgramRun RunProgram(const Folder& folder) {
  unlink(folder.Path("eredm.txt").c_str());
  ProgramRun run;
  Terminal terminal(kProgram, folder);
  if (!terminal.WaitFor("Adatf\xC3\xA1jl-n\xC3\xA9v:", 0)) return run;
  run.firstScreen = terminal.Output().size();
  AddSteadyKeys(run, terminal.TypeEchoed("adat.txt"));
  terminal.Type("\r");
  if (!terminal.WaitFor("4|  5", 0)) return run;
  run.page1 = WithoutProbe(terminal.Output());

  const std::size_t page2Start = terminal.Output().size();
  terminal.Type("x");
  if (!terminal.WaitFor("neve:", page2Start)) return run;
  AddSteadyKeys(run, terminal.TypeEchoed("eredm.txt"));
  terminal.Type("\r");
  if (!terminal.WaitFor(":7", page2Start)) return run;
  run.page2 = terminal.Output().size() - page2Start;
  run.exitMs = terminal.EndAfter("y");
  run.ok = run.exitMs >= 0 && ReadWholeFile(folder.Path("eredm.txt")) == bench::kResult;
  return run;
}

// The ncurses page: its bytes from its start until the page stands.
std::size_t RunNcursesPage(const Folder& folder) {
  Terminal terminal(kNcursesPage, folder);
  if (!terminal.WaitFor("n\xC3\xA9v:", 0)) return 0;
  terminal.TypeEchoed("adat.txt");
  terminal.Type("\r");
  if (!terminal.WaitForMore(kQuietMs)) return 0;
  const std::size_t bytes = terminal.Output().size();
  terminal.EndAfter("y");
  return bytes;
}

// The pause between a program's first `writes` writes, traced; the
// program is killed then.
double TracedPause(const char* path, const Folder& folder, int writes) {
  Terminal terminal(path, folder, true);
  return LongestPauseBetweenWrites(terminal.Child(), writes);
}

double RunMinimalPromptEnd(const Folder& folder) {
  Terminal terminal(kMinimalPrompt, folder);
  if (!terminal.WaitFor("n\xC3\xA9v:", 0)) return -1;
  return terminal.EndAfter("y");
}

double MedianOf(const std::vector<std::size_t>& values) {
  return Median(std::vector<double>(values.begin(), values.end()));
}

void PrintLeast(const char* name, double bytes, std::size_t least) {
  const double ratio = bytes / static_cast<double>(least);
  std::printf("%s: %.0f B = %.3f x least %zu B (goal %.3f x) %s\n", name, bytes, ratio, least,
              kLeastGoal, Verdict(bytes > 0 && ratio <= kLeastGoal));
}

}  // namespace

int main() {
  signal(SIGALRM, OnWatchdog);
  const Folder folder;
  std::vector<std::size_t> firstScreens, pages1, pages2, keys, ncurses;
  std::vector<double> pauses, minimalPauses, exits, minimalExits;
  bool ok = true;
  RunProgram(folder);  // warm the caches
  for (int i = 0; i < kRuns; ++i) {
    const ProgramRun run = RunProgram(folder);
    ok = ok && run.ok;
    firstScreens.push_back(run.firstScreen);
    pages1.push_back(run.page1);
    pages2.push_back(run.page2);
    keys.insert(keys.end(), run.keyCosts.begin(), run.keyCosts.end());
    pauses.push_back(TracedPause(kProgram, folder, 3));  // the query, the window, the clear
    exits.push_back(run.exitMs);
    ncurses.push_back(RunNcursesPage(folder));
    minimalPauses.push_back(TracedPause(kMinimalPause, folder, 2));
    minimalExits.push_back(RunMinimalPromptEnd(folder));
  }
  if (!ok) std::printf("(a run of the program did not end well: its figures are not to be trusted)\n");

  const bench::Page reading = bench::ReadingPage();
  PrintLeast("first screen bytes, the start-up query included", MedianOf(firstScreens),
             kProbe.size() + bench::LeastBytes(bench::FirstScreen()).size());
  PrintLeast("page 1 bytes", MedianOf(pages1), bench::LeastBytes(reading).size());
  PrintLeast("page 2 bytes", MedianOf(pages2), bench::LeastBytes(bench::ResultPage(), &reading).size());

  double keyBytes = 0;
  for (std::size_t cost : keys) keyBytes += static_cast<double>(cost);
  keyBytes /= static_cast<double>(std::max<std::size_t>(keys.size(), 1));
  std::printf("bytes per echoed key at a prompt: %.2f B (goal at most %.0f B) %s\n", keyBytes,
              kKeyGoalBytes, Verdict(!keys.empty() && keyBytes <= kKeyGoalBytes));

  const double againstNcurses = MedianOf(pages1) / MedianOf(ncurses);
  std::printf("page 1 bytes against ncurses: %.0f B = %.2f x ncurses %.0f B (goal %.2f x) %s\n",
              MedianOf(pages1), againstNcurses, MedianOf(ncurses), kNcursesGoal,
              Verdict(MedianOf(pages1) > 0 && againstNcurses <= kNcursesGoal));

  // What the system adds to any sleep (waking, the tracer) shows in the C
  // program's; the program's pause is judged by what it adds beyond that.
  const double pause = Median(pauses);
  const double cSleep = Median(minimalPauses);
  const double ownLateness = pause - cSleep;
  // A pause that ends nearer its 100 ms than the C sleep is no fault; one
  // that ends early is.
  std::printf("Delay(100) as measured, median of %zu: %.3f ms = a C program's sleep of 100 ms "
              "%.3f ms %+.3f ms (goal at least 100 ms, at most %+.1f ms) %s\n",
              pauses.size(), pause, cSleep, ownLateness, kPauseGoalMs,
              Verdict(pause >= 100 && ownLateness <= kPauseGoalMs));

  const double exit = Median(exits);
  std::printf("end after the last key, the terminal silent: %.2f ms, minimal C %.2f ms "
              "(goal at most %.0f ms) %s\n",
              exit, Median(minimalExits), kExitGoalMs, Verdict(exit >= 0 && exit <= kExitGoalMs));
  return 0;
}
